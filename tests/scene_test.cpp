#include <gtest/gtest.h>
#include "engine/scene/engine.h"
TEST(Build, Compiles) { EXPECT_TRUE(true); }

// The program's run loop and the headless backend: a run of S seconds ends on
// the frame at S, and a resolution asked for headless sets both sides.
#include <gtest/gtest.h>

#include <string>

#include "app/options.h"
#include "app/run.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/platform/headless_backend.h"
#include "engine/scene/engine.h"

TEST(RunContracts, AHeadlessRunOfSSecondsEndsOnTheFrameAtS) {
    const struct {
        double seconds;
        const char* time;  // as the summary line writes it
    } cases[] = {{0.5, "time=0.50 "}, {1.0, "time=1.00 "}, {0.01, "time=0.02 "}};
    for (const auto& c : cases) {
        velmora::Options options;
        options.headless = true;
        options.seconds = c.seconds;
        engine::Log::SetEcho(false);
        ::testing::internal::CaptureStdout();
        const int status = velmora::Run(options);
        const std::string out = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(status, 0);
        EXPECT_NE(out.find(c.time), std::string::npos) << "a run of " << c.seconds << " s printed: " << out;
    }
}

TEST(RunContracts, AResolutionAskedForHeadlessSetsBothSides) {
    engine::Engine engine;
    engine::HeadlessBackend backend;
    ASSERT_TRUE(backend.Open({}));
    engine::Screen::SetResolution(800, 600, false);
    engine::InputState state;
    backend.Poll(state);
    EXPECT_EQ(engine::Screen::GetWidth(), 800);
    EXPECT_EQ(engine::Screen::GetHeight(), 600);
    EXPECT_EQ(state.screenHeight, 600) << "the input's screen is the new one";
}

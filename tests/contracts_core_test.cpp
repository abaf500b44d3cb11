// Number formats at the places where a slip shows: leading zeros before a
// point, halves at the last digit place, written decimals that a double holds
// just below their half, negative values; and Euler angles a hair below a
// full turn, which a heading shown in whole degrees must read as 0.
#include <gtest/gtest.h>

#include "engine/core/format.h"
#include "engine/core/math.h"

using namespace engine;

TEST(FormatContracts, PatternsKeepTheirPlacesAndRoundHalvesAwayFromZero) {
    struct Case {
        double value;
        const char* pattern;
        const char* expected;
    };
    const Case cases[] = {
        // Every 0 before the point is a place of its own.
        {5.25, "00.0", "05.3"},
        {0.04, "00.0", "00.0"},
        {123.45, "00.0", "123.5"},
        {-3.25, "00.0", "-03.3"},
        {7, "000m", "007m"},
        // Halves go away from zero, never to even.
        {0.5, "0", "1"},
        {1.5, "0", "2"},
        {-2.5, "0", "-3"},
        {0.125, "0.00", "0.13"},
        {1.45, "0.0", "1.5"},
        // Written halves that a double holds a hair below still round up.
        {1.005, "0.00", "1.01"},
        {0.285, "0.00", "0.29"},
        {-1.005, "0.00", "-1.01"},
        // Text on both sides of the number is copied as it stands.
        {42, "x0y", "x42y"},
        {3.14159, "pi=0.00!", "pi=3.14!"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatNumber(c.value, c.pattern), c.expected) << c.value << " with \"" << c.pattern << "\"";
}

TEST(FormatContracts, TwoDigitPadKeepsTheSignInFront) {
    const struct {
        int value;
        const char* expected;
    } cases[] = {{0, "00"}, {7, "07"}, {-1, "-01"}, {-7, "-07"}, {-12, "-12"}, {100, "100"}};
    for (const auto& c : cases) EXPECT_EQ(Pad2(c.value), c.expected) << c.value;
}

TEST(MathContracts, AFullTurnBackReadsAsZeroNotAHairBelow360) {
    const Vector3 turns[] = {{0, -360, 0}, {-360, 0, 0}, {0, 0, -360}, {0, -720, 0}, {0, -0.00001f, 0}};
    for (const Vector3& turn : turns) {
        const Vector3 e = Quaternion::Euler(turn).EulerAngles();
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(FormatNumber(e[i], "0"), "0")
                << "axis " << i << " of a turn by (" << turn.x << ", " << turn.y << ", " << turn.z << ") read " << e[i];
    }
}

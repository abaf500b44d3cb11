// Math conventions, the shared random generator and number formats.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/format.h"
#include "engine/core/math.h"
#include "engine/core/random.h"

using namespace engine;

namespace {

// The tolerance is absolute and applies to each axis separately, so callers comparing degrees pass
// a wider one than the default meant for unit vectors.
void ExpectNear(Vector3 _expected, Vector3 _actual, float _tolerance = 1e-4f) {
    EXPECT_NEAR(_expected.x, _actual.x, _tolerance) << "x";
    EXPECT_NEAR(_expected.y, _actual.y, _tolerance) << "y";
    EXPECT_NEAR(_expected.z, _actual.z, _tolerance) << "z";
}

}  // namespace

TEST(Math, EulerPositiveAnglesTurnTheWayTheGameExpects) {
    // Pitch turns the nose down, yaw turns it right, roll lifts the right wing.
    ExpectNear({0, -1, 0}, Quaternion::Euler(90, 0, 0) * Vector3::forward());
    ExpectNear({1, 0, 0}, Quaternion::Euler(0, 90, 0) * Vector3::forward());
    ExpectNear({0, 1, 0}, Quaternion::Euler(0, 0, 90) * Vector3::right());
}

TEST(Math, EulerComposesRollThenPitchThenYaw) {
    Quaternion composed = Quaternion::Euler(30, 40, 50);
    // Euler takes pitch, yaw, roll, but the product applies its rightmost factor first: roll 50,
    // then pitch 30, then yaw 40.
    Quaternion manual = Quaternion::AngleAxis(40, Vector3::up()) * Quaternion::AngleAxis(30, Vector3::right()) *
                        Quaternion::AngleAxis(50, Vector3::forward());
    // Measured as an angle, because q and -q are the same rotation and a comparison by component
    // could reject a correct result.
    EXPECT_NEAR(Quaternion::Angle(composed, manual), 0.0f, 1e-3f);
}

TEST(Math, EulerReadBackIsInZeroTo360) {
    struct Case {
        Vector3 in, out;
    };
    const Case cases[] = {
        {{10, 20, 30}, {10, 20, 30}},
        {{-10, -20, -30}, {350, 340, 330}},
        {{0, 370, 0}, {0, 10, 0}},
        {{0, -90, 0}, {0, 270, 0}},
        {{0, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        Vector3 e = Quaternion::Euler(c.in).EulerAngles();
        ExpectNear(c.out, e, 2e-3f);
        // The bounds are checked exactly: a readback of -0.001 for an expected 0 would pass the
        // tolerance of 0.002 above.
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(e[i], 0.0f);
            EXPECT_LT(e[i], 360.0f);
        }
    }
}

TEST(Math, LookRotationPointsForwardAndKeepsUp) {
    Quaternion q = Quaternion::LookRotation({1, 0, 1}, Vector3::up());
    ExpectNear(Vector3(1, 0, 1).Normalized(), q * Vector3::forward());
    ExpectNear({0, 1, 0}, q * Vector3::up());
    // A zero vector gives no direction to look in, so the result is defined as no rotation.
    EXPECT_EQ(Quaternion::LookRotation(Vector3::zero()), Quaternion::identity());
    // Straight up still gives a valid rotation whose forward is up.
    ExpectNear({0, 1, 0}, Quaternion::LookRotation(Vector3::up()) * Vector3::forward());
}

TEST(Math, LerpTakesTheShorterArcAndClampsT) {
    Quaternion a = Quaternion::Euler(0, 10, 0);
    Quaternion b = Quaternion::Euler(0, 350, 0);
    Quaternion bNegated(-b.x, -b.y, -b.z, -b.w);  // the same rotation, other hemisphere
    // From 10 to 350 degrees the short arc is 20 degrees wide and its middle is 0; blending
    // towards the negated form without flipping its sign would end up near 180.
    float halfway = Quaternion::Lerp(a, bNegated, 0.5f).EulerAngles().y;
    EXPECT_NEAR(halfway, 0.0f, 1e-3f) << "blend went the long way round";
    // A t of 2 acts as 1 and gives b, a t of -1 acts as 0 and gives a.
    EXPECT_NEAR(Quaternion::Angle(Quaternion::Lerp(a, b, 2.0f), b), 0.0f, 1e-3f);
    EXPECT_NEAR(Quaternion::Angle(Quaternion::Lerp(a, b, -1.0f), a), 0.0f, 1e-3f);
}

TEST(Math, NormaliseThresholdAndEquality) {
    // A length of 0.00001 counts as zero while twice that is normalised, which pins the threshold
    // between them. Equality is approximate too: a difference of about 0.000001 passes, 0.001 does
    // not.
    EXPECT_EQ(Vector3(0.00001f, 0, 0).Normalized(), Vector3::zero());
    EXPECT_FLOAT_EQ(Vector3(0.00002f, 0, 0).Normalized().x, 1.0f);
    EXPECT_TRUE(Vector3(1, 2, 3) == Vector3(1, 2, 3.000001f));
    EXPECT_FALSE(Vector3(1, 2, 3) == Vector3(1, 2, 3.001f));
}

TEST(Math, MoveTowardsLandsOnTargetWithinReach) {
    EXPECT_EQ(Mathf::MoveTowards(0.0f, 1.0f, 0.25f), 0.25f);
    // 0.9 + 0.25 would overshoot to 1.15, so the result is the target itself. The step is a
    // positive size even when moving down, as the next case shows.
    EXPECT_EQ(Mathf::MoveTowards(0.9f, 1.0f, 0.25f), 1.0f);
    EXPECT_EQ(Mathf::MoveTowards(0.0f, -1.0f, 0.5f), -0.5f);
}

TEST(Math, MatrixInverseUndoesTrs) {
    Matrix4x4 m = Matrix4x4::TRS({1, 2, 3}, Quaternion::Euler(10, 20, 30), {2, 2, 2});
    // The point makes a round trip through scale, rotation and translation, so an inverse that
    // missed any of the three would not bring it back.
    ExpectNear({5, -4, 7}, m.Inverse().MultiplyPoint3x4(m.MultiplyPoint3x4({5, -4, 7})));
}

TEST(Random, FloatRangeIncludesBothBounds) {
    Random::InitState(7);
    bool sawLow = false, sawHigh = false;
    // Each bound is a single value among very many, hence the high cap; the loop ends as soon as
    // both have been drawn, and the fixed seed makes the outcome repeatable.
    for (int i = 0; i < 20000000 && !(sawLow && sawHigh); ++i) {
        float v = Random::Range(0.0f, 1.0f);
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        sawLow |= v == 0.0f;
        sawHigh |= v == 1.0f;
    }
    EXPECT_TRUE(sawLow) << "0 never drawn";
    EXPECT_TRUE(sawHigh) << "1 never drawn";
}

TEST(Random, IntRangeExcludesTheUpperBound) {
    Random::InitState(11);
    int counts[6] = {};
    for (int i = 0; i < 6000; ++i) {
        int v = Random::Range(0, 6);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 6);
        ++counts[v];
    }
    // An even spread gives 1000 per value; 800 leaves room for chance but catches a value that is
    // clearly favoured less.
    for (int c : counts) EXPECT_GT(c, 800);
    // An empty range returns its lower bound instead of failing.
    EXPECT_EQ(Random::Range(5, 5), 5);
    for (int i = 0; i < 100; ++i) {
        int v = Random::Range(-180, 180);
        ASSERT_GE(v, -180);
        ASSERT_LT(v, 180);
    }
}

TEST(Random, SameSeedSameSequence) {
    Random::InitState(42);
    float a = Random::Range(-1.0f, 1.0f);
    int b = Random::Range(0, 1000);
    // Reseeding has to replay float and integer draws alike, in the order they were first made.
    Random::InitState(42);
    EXPECT_EQ(a, Random::Range(-1.0f, 1.0f));
    EXPECT_EQ(b, Random::Range(0, 1000));
}

TEST(Format, CustomPatterns) {
    struct Case {
        double value;
        const char* pattern;
        const char* expected;
    };
    // Zeros set the least number of digits and never cut: 42 becomes 00042, 123456 stays whole.
    // Halves round away from zero, as in 2.5 to 3 and -0.45 to -0.5, and text after the digits is
    // copied as it is.
    const Case cases[] = {
        {42, "00000", "00042"},       {123456, "00000", "123456"}, {12.5, "0m", "13m"},
        {12.4, "0m", "12m"},          {1234.0, "0.0km", "1234.0km"}, {1.25, "0.0km", "1.3km"},
        {0.04, "0.0km", "0.0km"},     {1500, "0\xC2\xA5", "1500\xC2\xA5"}, {0.45, "0.0", "0.5"},
        {-0.45, "0.0", "-0.5"},       {45.6, "0", "46"},           {2.5, "0", "3"},
        {0, "00000", "00000"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatNumber(c.value, c.pattern), c.expected) << c.value << " " << c.pattern;
}

TEST(Format, ShortestDecimalAndPadding) {
    EXPECT_EQ(ShortestDecimal(120.0f), "120");
    EXPECT_EQ(ShortestDecimal(0.5f), "0.5");
    // 0.1f is not exactly 0.1, so printing its full value would show stray digits; the shortest
    // text that stands for the float is wanted. Negative zero loses its sign, and large values are
    // written without an exponent.
    EXPECT_EQ(ShortestDecimal(0.1f), "0.1");
    EXPECT_EQ(ShortestDecimal(-0.0f), "0");
    EXPECT_EQ(ShortestDecimal(1e10f), "10000000000");
    EXPECT_EQ(Pad2(5), "05");
    EXPECT_EQ(Pad2(12), "12");
    // Two is a minimum width, so longer numbers are not cut.
    EXPECT_EQ(Pad2(123), "123");
}

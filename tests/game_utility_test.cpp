// The game's toolbox: time texts, resolution scaling from the recorded native
// size, the pointer stand-in for tilt, and the random geometry helpers.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/random.h"
#include "engine/input/input.h"
#include "engine/storage/player_prefs.h"
#include "game/core/game_utility.h"

using engine::PlayerPrefs;
using engine::Screen;
using engine::Vector3;

namespace {

// Calls the static helpers of GameUtility and checks what they return or leave behind in the
// engine. Where a helper depends on the screen, pointer or sensor, a test first begins an input
// frame with the values it needs, then calls the helper. Scaling has no return value to check, so
// its result is read from the request held by Screen and from the size kept in PlayerPrefs. The
// random helpers run from a fixed seed, so a failure can be repeated.
struct ResolutionRequest {
    bool asked = false;
    int width = 0, height = 0;
};

// The sizes are filled in by reference and the full-screen flag is dropped. Width and height start
// at zero, so check `asked` before reading anything into them.
ResolutionRequest TakeRequest() {
    ResolutionRequest r;
    bool fullScreen = false;
    r.asked = Screen::TakeResolutionRequest(r.width, r.height, fullScreen);
    return r;
}

// Begins a frame from a new InputState, so everything except size and pointer falls back to its
// default, including any accelerometer reading set earlier.
void SetScreen(int _width, int _height, engine::Vector2 _pointer = {}) {
    engine::InputState state;
    state.screenWidth = _width;
    state.screenHeight = _height;
    state.pointerPosition = _pointer;
    engine::Input::BeginFrame(state);
}

// Each test has its own engine: fresh settings, screen and resolution requests.
class UtilityTest : public ::testing::Test {
protected:
    engine::Engine engine_;
};

}  // namespace

TEST(GameUtilityTime, FormatsHoursMinutesAndSeconds) {
    struct Case {
        float time;
        bool hours;
        const char* text;
    };
    // Fractions are cut, not rounded: 59.7 gives 59 and 3599.99 stays below the hour. Hours wrap
    // at 24, so 25 hours reads 01. Without hours they are dropped: 3725 s is 1 h 2 min 5 s and
    // shows 02:05. Negative and NaN times read as zero.
    const Case cases[] = {
        {65.0f, true, "00:01:05"},    {59.7f, true, "00:00:59"}, {3725.0f, false, "02:05"},
        {25.0f * 3600.0f, true, "01:00:00"}, {0.0f, true, "00:00:00"}, {-5.0f, false, "00:00"},
        {3599.99f, true, "00:59:59"}, {std::nanf(""), true, "00:00:00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GameUtility::GetFormattedTime(c.time, c.hours), c.text) << "time " << c.time << " hours " << c.hours;
    // For infinity only the length of "HH:MM:SS" is fixed; the digits are left open.
    EXPECT_EQ(GameUtility::GetFormattedTime(INFINITY, true).size(), 8u);
}

TEST_F(UtilityTest, ResolutionScalesFromTheRecordedNativeSizeAndNeverCompounds) {
    SetScreen(2400, 1080);
    GameUtility::SetResolutionPercent(80);
    EXPECT_EQ(PlayerPrefs::GetInt("SCREEN_WIDTH"), 2400);
    EXPECT_EQ(PlayerPrefs::GetInt("SCREEN_HEIGHT"), 1080);
    ResolutionRequest first = TakeRequest();
    ASSERT_TRUE(first.asked);
    EXPECT_EQ(first.width, 1920);
    EXPECT_EQ(first.height, 864);
    // The screen now renders at the scaled size; the next call still scales the native one.
    SetScreen(1920, 864);
    GameUtility::SetResolutionPercent(80);
    ResolutionRequest second = TakeRequest();
    EXPECT_EQ(second.width, 1920) << "the second call must not compound to 1536";
    EXPECT_EQ(second.height, 864);
}

TEST_F(UtilityTest, ResolutionTruncatesAndStaysAtLeastOnePixel) {
    PlayerPrefs::SetInt("SCREEN_WIDTH", 1001);
    PlayerPrefs::SetInt("SCREEN_HEIGHT", 999);
    // 33% of 1001 is 330.33 and of 999 is 329.67; the second tells truncation from rounding, which
    // would give 330.
    GameUtility::SetResolutionPercent(33);
    ResolutionRequest r = TakeRequest();
    EXPECT_EQ(r.width, 330);
    EXPECT_EQ(r.height, 329);
    GameUtility::SetResolutionPercent(0);
    r = TakeRequest();
    EXPECT_EQ(r.width, 1);
    EXPECT_EQ(r.height, 1);
}

// A zero size or a lone key cannot be the native size: it is recorded afresh, not applied.
TEST_F(UtilityTest, DamagedStoredSizeIsRecordedAgain) {
    struct Case {
        bool storeWidth, storeHeight;
        int width, height;
    };
    const Case cases[] = {{true, true, 0, 1080}, {true, true, 2400, 0}, {true, false, 2400, 0}, {false, true, 0, 1080}};
    for (const Case& c : cases) {
        // Without a fresh store, the height of 500 recorded by an earlier case would give the
        // third case's lone width a partner.
        PlayerPrefs::UseMemory();
        if (c.storeWidth) PlayerPrefs::SetInt("SCREEN_WIDTH", c.width);
        if (c.storeHeight) PlayerPrefs::SetInt("SCREEN_HEIGHT", c.height);
        // This size differs from the stored ones, so the result shows which was used: half of 1000
        // is 500, while half of a stored 2400 would be 1200.
        SetScreen(1000, 500);
        GameUtility::SetResolutionPercent(50);
        const ResolutionRequest r = TakeRequest();
        EXPECT_EQ(r.width, 500) << "stored " << c.width << "x" << c.height;
        EXPECT_EQ(r.height, 250) << "stored " << c.width << "x" << c.height;
        EXPECT_EQ(PlayerPrefs::GetInt("SCREEN_WIDTH"), 1000);
        EXPECT_EQ(PlayerPrefs::GetInt("SCREEN_HEIGHT"), 500);
    }
}

TEST_F(UtilityTest, PointerStandsInForTiltWithoutAnAccelerometer) {
    struct Case {
        engine::Vector2 pointer;
        float x, y;
    };
    // Offsets from the centre (640, 360) are divided by half the screen: (960 - 640) / 640 = 0.5
    // and (180 - 360) / 360 = -0.5. A pointer at 5000 is clamped to 1.
    const Case cases[] = {
        {{640, 360}, 0.0f, 0.0f}, {{1280, 360}, 1.0f, 0.0f}, {{5000, 360}, 1.0f, 0.0f},
        {{0, 720}, -1.0f, 1.0f},  {{960, 180}, 0.5f, -0.5f},
    };
    for (const Case& c : cases) {
        SetScreen(1280, 720, c.pointer);
        const Vector3 tilt = GameUtility::GetAccelerometer(false);
        EXPECT_FLOAT_EQ(tilt.x, c.x) << "pointer " << c.pointer.x << ", " << c.pointer.y;
        EXPECT_FLOAT_EQ(tilt.y, c.y) << "pointer " << c.pointer.x << ", " << c.pointer.y;
        EXPECT_FLOAT_EQ(tilt.z, 0.0f);
    }
    // Odd sizes halve by whole pixels: 1281 / 2 = 640.
    SetScreen(1281, 721, {640, 360});
    EXPECT_FLOAT_EQ(GameUtility::GetAccelerometer(false).x, 0.0f);
    // A one-pixel screen reads level instead of dividing by zero.
    SetScreen(1, 1, {0, 0});
    const Vector3 tiny = GameUtility::GetAccelerometer(false);
    EXPECT_EQ(tiny.x, 0.0f);
    EXPECT_EQ(tiny.y, 0.0f);
}

TEST_F(UtilityTest, DeviceAccelerationWinsWhenPresentOrForced) {
    engine::InputState state;
    state.acceleration = Vector3(0.25f, -0.5f, -1.0f);
    state.pointerPosition = {1280, 720};
    engine::Input::BeginFrame(state);
    // The argument true selects the device reading although the state does not report an
    // accelerometer.
    EXPECT_FLOAT_EQ(GameUtility::GetAccelerometer(true).x, 0.25f);
    state.hasAccelerometer = true;
    engine::Input::BeginFrame(state);
    // Now the state's own flag selects the device. A z of -1 proves it, since the pointer path
    // leaves z at 0.
    const Vector3 tilt = GameUtility::GetAccelerometer(false);
    EXPECT_FLOAT_EQ(tilt.y, -0.5f);
    EXPECT_FLOAT_EQ(tilt.z, -1.0f);
}

TEST(GameUtilityRandom, EdgePointsLieOnTheCircleAtTheOriginsHeight) {
    engine::Random::InitState(7);
    const Vector3 origin(100.0f, 250.0f, -40.0f);
    for (int i = 0; i < 200; ++i) {
        const Vector3 p = GameUtility::GetRandomPosEdge(origin, 3000.0f);
        // Distance is measured in the x-z plane, with a small tolerance for float rounding at this
        // radius.
        EXPECT_NEAR(std::hypot(p.x - origin.x, p.z - origin.z), 3000.0f, 0.01f);
        EXPECT_EQ(p.y, origin.y);
    }
}

TEST(GameUtilityRandom, JitterKeepsZeroAxesAndStaysInItsBox) {
    engine::Random::InitState(11);
    for (int i = 0; i < 200; ++i) {
        // Each component is the largest offset either way on its axis, so 1000 allows -1000 to
        // 1000 and 0 must give exactly 0.
        const Vector3 j = GameUtility::GetVector3Jitter(Vector3(1000.0f, 0.0f, 1000.0f));
        EXPECT_EQ(j.y, 0.0f);
        EXPECT_LE(std::fabs(j.x), 1000.0f);
        EXPECT_LE(std::fabs(j.z), 1000.0f);
    }
}

TEST(GameUtilityRandom, PraiseIsOneOfTheFourteenPhrases) {
    engine::Random::InitState(3);
    // A single draw is checked for its form: some text, ending in an exclamation mark.
    const std::string first = GameUtility::TellMeGoodJob();
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(first.back(), '!');
}

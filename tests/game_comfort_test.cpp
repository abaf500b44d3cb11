// The player-comfort settings: each kept across a restart, tilt recentering and
// sensitivity, the battery saver's halved drawing, the left-handed joystick,
// readable subtitles and the auto-fire ring.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/match_meter.h"
#include "engine/ads/house_advertising.h"
#include "engine/platform/input_script.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_system.h"
#include "game/core/game_utility.h"
#include "game/frontend/comfort_settings.h"
#include "game/frontend/main_menu.h"
#include "game/scenes/scenes.h"

#include "tests/game_fixture.h"

using namespace gametest;
namespace fs = std::filesystem;

namespace {

// Counts the frames the engine draws.
struct DrawCounter : EngineSystem {
    // Grows only on frames that are really drawn, so comparing it with the number of frames run
    // shows how many the engine skipped.
    int draws = 0;
    void Render() override { ++draws; }
};

// Writes to the settings in force at the moment of the call. A new engine starts with fresh ones,
// so call this after the battle is built, and before Start() when the battle should load with the
// value.
void Store(const char* _key, int _value) { PlayerPrefs::SetInt(_key, _value); }

// The name must belong to an object in the loaded scene that has a RectTransform, because both
// results are dereferenced at once. Call it only after Start().
RectTransform& RectOf(TinyBattle& _b, const char* _name) {
    return *_b.engine.GetScene()->Find(_name)->GetComponent<RectTransform>();
}

// A held tilt from the input script's own event, fed into the battle's frames.
void HoldTilt(TinyBattle& _b, const char* _event) {
    // The tilt is written into the battle's own input state, which Frame() hands to the engine
    // again each time. It therefore stays held until another call replaces it.
    InputScript script = InputScript::Parse(std::string("0 ") + _event + "\n");
    script.Apply(1, _b.input);
    // A failed ASSERT returns from this helper only; the calling test carries on.
    ASSERT_TRUE(_b.input.hasAccelerometer) << "the script's tilt event turns the accelerometer on";
}

}  // namespace

TEST(Comfort, EverySettingIsReadBackFromItsKeyAfterARestart) {
    // The process id keeps test programs running at the same time out of each other's file, and
    // the removal below clears anything left under the same name.
    const fs::path file = fs::temp_directory_path() / ("velmora_comfort_" + std::to_string(::getpid()) + ".prefs");
    fs::remove(file);
    // Each value set here differs from the one an absent key gives, so a field that was not saved
    // or not loaded would come back as its default and fail below.
    ComfortSettings chosen;
    chosen.tiltNeutral = 0.375f;
    chosen.tiltSensitivity = 1.5f;
    chosen.subtitleSize = ComfortSettings::SubtitleSize::large;
    chosen.subtitleDarkPlate = true;
    chosen.batterySaver = true;
    chosen.leftHanded = true;
    chosen.autoFireAid = false;
    {
        // The first engine lives in its own scope and the file is closed inside it. The second
        // engine starts with fresh settings, so the values read later can only have come from the
        // file.
        Engine first;
        PlayerPrefs::OpenFile(file.string());
        chosen.Save();
        PlayerPrefs::Close();
    }
    Engine second;
    PlayerPrefs::OpenFile(file.string());
    const ComfortSettings read = ComfortSettings::Load();
    EXPECT_EQ(read.tiltNeutral, 0.375f);
    EXPECT_EQ(read.tiltSensitivity, 1.5f);
    EXPECT_EQ(read.subtitleSize, ComfortSettings::SubtitleSize::large);
    EXPECT_TRUE(read.subtitleDarkPlate);
    EXPECT_TRUE(read.batterySaver);
    EXPECT_TRUE(read.leftHanded);
    EXPECT_FALSE(read.autoFireAid);
    // The keys are spelled out instead of taken from the GameUtility constants, so a changed key
    // fails here; players' stored choices would no longer be found under it.
    for (const char* key : {"TILT_NEUTRAL", "TILT_SENSITIVITY", "SUBTITLE_SIZE", "SUBTITLE_DARK_PLATE", "BATTERY_SAVER",
                            "LEFT_HANDED", "AUTO_FIRE_AID"})
        EXPECT_TRUE(PlayerPrefs::HasKey(key)) << key;
    EXPECT_FALSE(PlayerPrefs::HasKey(GameUtility::AUTO_FIRE_KEY)) << "the game's own keys are left alone";
    PlayerPrefs::Close();
    fs::remove(file);
}

TEST(Comfort, AbsentKeysPlayAsBeforeAndBadValuesAreHeldInRange) {
    Engine engine;
    const ComfortSettings none = ComfortSettings::Load();
    EXPECT_EQ(none.tiltNeutral, 0.0f);
    EXPECT_EQ(none.tiltSensitivity, 1.0f);
    EXPECT_EQ(none.subtitleSize, ComfortSettings::SubtitleSize::medium);
    EXPECT_EQ(none.GetSubtitleScale(), 1.0f);
    EXPECT_FALSE(none.subtitleDarkPlate || none.batterySaver || none.leftHanded);
    EXPECT_TRUE(none.autoFireAid);
    EXPECT_EQ(none.GetTargetFrameRate(), 60);

    PlayerPrefs::SetFloat("TILT_NEUTRAL", 5.0f);
    // NaN compares false with both limits, so an ordinary clamp can let it through. The expected
    // result is the default 1, not an end of the range.
    PlayerPrefs::SetFloat("TILT_SENSITIVITY", std::nanf(""));
    // Sizes run from 0, small, to 2, large. A stored 9 is held at large and, further down, -3 at
    // small.
    Store("SUBTITLE_SIZE", 9);
    const ComfortSettings bad = ComfortSettings::Load();
    EXPECT_EQ(bad.tiltNeutral, 1.0f);
    EXPECT_EQ(bad.tiltSensitivity, 1.0f);
    EXPECT_EQ(bad.subtitleSize, ComfortSettings::SubtitleSize::large);
    Store("SUBTITLE_SIZE", -3);
    EXPECT_EQ(ComfortSettings::Load().subtitleSize, ComfortSettings::SubtitleSize::small);
}

TEST(Comfort, RecenterTurnsAHeldTiltIntoNoTurn) {
    TinyBattle b;
    // Control type 1 is steering by tilt; the joystick test uses 0.
    Store(GameUtility::CONTROL_TYPE, 1);
    b.Start();
    HoldTilt(b, "tilt 0.3 0 -0.95");
    b.Frames(2);
    // At sensitivity 1 the input is twice the distance from the neutral: (0.3 - 0) * 2 = 0.6.
    // After the recenter at 0.3, a reading of 0.45 gives (0.45 - 0.3) * 2 = 0.3.
    EXPECT_NEAR(b.Pilot().inputX, 0.6f, 1e-6f) << "the slant steers before a recenter";
    b.Pilot().RecenterTilt();
    EXPECT_EQ(PlayerPrefs::GetFloat(GameUtility::TILT_NEUTRAL_KEY), 0.3f);
    // One frame runs with the new neutral before the heading is sampled, so the turn made under
    // the old one is not part of the comparison.
    b.Frame();
    const float heading = b.Pilot().rotateTowards;
    b.Frames(30);
    // Exact equality holds because the reading and the stored neutral are the same number, so
    // their difference is exactly zero.
    EXPECT_EQ(b.Pilot().inputX, 0.0f);
    EXPECT_EQ(b.Pilot().rotateTowards, heading) << "held at the new neutral, the aircraft flies straight";
    HoldTilt(b, "tilt 0.45 0 -0.9");
    b.Frame();
    EXPECT_NEAR(b.Pilot().inputX, 0.3f, 1e-5f) << "tilting on from the neutral turns by the difference";
}

TEST(Comfort, RecenterOnThePausePanelStoresTheNeutralForTheNextMatch) {
    TinyBattle b;
    UiSystem ui;
    // TinyBattle adds no UI system of its own, and the tap on the panel needs one.
    b.engine.AddSystem(&ui);
    Store(GameUtility::CONTROL_TYPE, 1);
    b.Start();
    b.Seconds(1.0f);
    HoldTilt(b, "tilt -0.25 0.1 -0.9");
    b.Gm().TogglePause();
    b.Frames(6);
    // Tap() presses wherever the pointer already is, so the position must be set first. The
    // button's rectangle is read only after the panel has had its frames.
    b.input.pointerPosition = RectOf(b, "Recenter").GetWorldRect().GetCenter();
    b.Tap();
    EXPECT_EQ(PlayerPrefs::GetFloat(GameUtility::TILT_NEUTRAL_KEY), -0.25f);
    // Loading afresh shows that the neutral comes from the stored key: the reading it was taken at
    // now gives no turn.
    EXPECT_EQ(ComfortSettings::Load().TiltInput(-0.25f), 0.0f);
}

TEST(Comfort, TiltSensitivityScalesTheTurn) {
    struct Case {
        float sensitivity, reading, input;
    };
    // The input is reading * 2 * sensitivity, held to the range -1 to 1. For example, -0.125 * 2 *
    // 2 = -0.5, while 2.0 * 2 * 0.5 = 2 is cut to 1.
    for (const Case c : {Case{1.0f, 0.25f, 0.5f}, Case{0.5f, 0.25f, 0.25f}, Case{2.0f, 0.25f, 1.0f},
                         Case{2.0f, -0.125f, -0.5f}, Case{0.5f, 2.0f, 1.0f}}) {
        ComfortSettings s;
        s.tiltSensitivity = c.sensitivity;
        EXPECT_EQ(s.TiltInput(c.reading), c.input) << "sensitivity " << c.sensitivity << ", reading " << c.reading;
    }
}

TEST(Comfort, BatterySaverDrawsEveryOtherFrameWhileTheMatchClockKeepsTime) {
    for (const bool saver : {false, true}) {
        SCOPED_TRACE(saver ? "saver on" : "saver off");
        // Declared before the battle, so it is destroyed after the engine that was given its
        // address.
        DrawCounter counter;
        TinyBattle b;
        b.engine.AddSystem(&counter);
        Store(GameUtility::BATTERY_SAVER_KEY, saver ? 1 : 0);
        b.Start();
        EXPECT_EQ(Application::GetTargetFrameRate(), saver ? 30 : 60);
        // Both starting values are taken after Start(), which runs a frame of its own, so only the
        // 120 frames below are measured.
        const float clock = b.Gm().GetMatchTime();
        const int draws = counter.draws;
        int steps = 0;
        // 120 frames of 1/60 s make 2 s, which is 100 physics steps of 0.02 s. With the saver's
        // target of 30, half of the frames, 60, are drawn.
        for (int i = 0; i < 120; ++i) {
            b.Frame();
            steps += b.engine.GetFixedStepsLastFrame();
        }
        EXPECT_EQ(counter.draws - draws, saver ? 60 : 120);
        EXPECT_NEAR(b.Gm().GetMatchTime() - clock, 2.0f, 1e-4f);
        EXPECT_EQ(steps, 100) << "the simulation keeps its 0.02 s step";
        // With the saver on, the requested frame counts towards the cap: it is drawn and the next
        // is skipped, giving 1. Were it an extra on top of the usual rhythm, two frames in a row
        // could be drawn.
        b.engine.DrawNextFrame();
        const int before = counter.draws;
        b.Frame();
        b.Frame();
        EXPECT_EQ(counter.draws - before, saver ? 1 : 2) << "an asked-for frame is drawn, then the cap goes on";
    }
}

TEST(Comfort, LeftHandedJoystickSitsRightAndStillSteersTheWayItIsPushed) {
    for (const bool left : {false, true}) {
        SCOPED_TRACE(left ? "left-handed" : "right-handed");
        TinyBattle b;
        UiSystem ui;
        b.engine.AddSystem(&ui);
        Store(GameUtility::CONTROL_TYPE, 0);
        // With auto-fire off, the guns answer only to the touches given below.
        Store(GameUtility::AUTO_FIRE_KEY, 0);
        Store(GameUtility::LEFT_HANDED_KEY, left ? 1 : 0);
        b.Start();
        b.Seconds(1.0f);
        const Vector2 centre = RectOf(b, "Joystick").GetWorldRect().GetCenter();
        // The screen is 1280 wide, so 640 is its middle.
        EXPECT_EQ(centre.x > 640.0f, left) << "stick centre at " << centre.x;
        for (const float push : {40.0f, -40.0f}) {
            // The press lands on the stick's centre and the pointer moves only on later frames, so
            // the push is a drag from the centre. Letting go at the end makes the next push start
            // with a new press.
            b.input.pointerPosition = centre;
            b.input.pointerHeld = true;
            b.Frame();
            b.input.pointerPosition = centre + Vector2(push, 0.0f);
            b.Frames(2);
            EXPECT_EQ(Input::GetAxis("Horizontal") > 0.0f, push > 0.0f) << "push " << push;
            EXPECT_EQ(b.Pilot().inputX > 0.0f, push > 0.0f) << "push " << push;
            b.input.pointerHeld = false;
            b.Frame();
        }
        // The fire half is the side away from the stick.
        AirplaneMachineGun& gun = *b.Plane().GetMachineGun();
        // Cleared by hand so that firing left over from earlier frames cannot decide the checks; a
        // value above zero means the gun is firing.
        gun.isFiring = 0.0f;
        b.input.touches = {Touch{.fingerId = 1, .position = {left ? 1000.0f : 200.0f, 360.0f}}};
        b.Frame();
        EXPECT_LE(gun.isFiring, 0.0f) << "a thumb on the stick's side does not fire";
        b.input.touches = {Touch{.fingerId = 1, .position = {left ? 200.0f : 1000.0f, 360.0f}}};
        b.Frame();
        EXPECT_GT(gun.isFiring, 0.0f) << "a thumb on the other side fires";
        b.input.touches.clear();
    }
}

TEST(Comfort, SubtitleSizeChangesTheLineHeightAndTheDarkPlateSwapsColours) {
    float heights[3] = {};
    for (int size = 0; size < 3; ++size) {
        TinyBattle b;
        Store(GameUtility::SUBTITLE_SIZE_KEY, size);
        // Only the large size gets the dark plate, so the other two sizes check the normal light
        // plate with dark text in the same loop.
        Store(GameUtility::SUBTITLE_PLATE_KEY, size == 2 ? 1 : 0);
        b.Start();
        GameHUD& hud = *GameHUD::Instance;
        hud.SetSubtitle("Enemy fighters at your six, break left!", 5.0f);
        heights[size] = hud.subtitle->GetPreferredHeight();
        // The red channel stands for brightness here: below 0.5 counts as dark, above it as light.
        const Color plate = hud.subtitlePlate->GetComponent<Image>()->GetColor();
        EXPECT_EQ(plate.r < 0.5f, size == 2) << "size " << size << ": dark plate only where chosen";
        EXPECT_EQ(hud.subtitle->GetColor().r > 0.5f, size == 2) << "size " << size << ": light text on the dark plate";
        const float plateHeight = hud.subtitlePlate->GetComponent<RectTransform>()->GetSizeDelta().y;
        EXPECT_GE(plateHeight, heights[size]) << "size " << size << ": the plate holds the line";
    }
    EXPECT_LT(heights[0], heights[1]);
    EXPECT_LT(heights[1], heights[2]);
}

TEST(Comfort, ALargeSubtitleOnTheDarkPlateIsShownWithoutAllocating) {
    const auto count = [] { return static_cast<long long>(velmora::GetAllocationCount()); };
    const long long probeBefore = count();
    void* volatile probe = ::operator new(16);
    ::operator delete(probe);
    // If the probe left the counter unchanged, the zero expected at the end would prove nothing,
    // so the test is skipped.
    if (count() == probeBefore) GTEST_SKIP() << "operator new is not the counting one in this build";
    TinyBattle b;
    Store(GameUtility::SUBTITLE_SIZE_KEY, 2);
    Store(GameUtility::SUBTITLE_PLATE_KEY, 1);
    b.Start();
    GameHUD& hud = *GameHUD::Instance;
    // Built before the count is taken, because a string of 400 characters allocates memory itself.
    const std::string line(400, 'W');
    const long long before = count();
    hud.SetSubtitle(line, 5.0f);
    // Measuring the text is part of the counted stretch, so its layout must not allocate either.
    hud.subtitle->GetPreferredHeight();
    EXPECT_EQ(count() - before, 0) << "allocations while a large line went up on the dark plate";
}

TEST(Comfort, AutoFireRingShowsOnlyWhileTheGunsFireByThemselves) {
    struct Case {
        int autoFire, aid;
        bool ring;
    };
    // The ring needs both auto-fire and its aid. A -1 leaves that key unstored, so the last case
    // shows that both count as on by default.
    for (const Case c : {Case{1, 1, true}, Case{0, 1, false}, Case{1, 0, false}, Case{-1, -1, true}}) {
        SCOPED_TRACE("auto-fire " + std::to_string(c.autoFire) + ", aid " + std::to_string(c.aid));
        TinyBattle b;
        if (c.autoFire >= 0) Store(GameUtility::AUTO_FIRE_KEY, c.autoFire);
        if (c.aid >= 0) Store(GameUtility::AUTO_FIRE_AID_KEY, c.aid);
        b.Start();
        b.Frame();
        EXPECT_EQ(GameHUD::Instance->autoFireRing->GetGameObject().IsActiveSelf(), c.ring);
    }
}

// ---- the comfort page of the menu ------------------------------------------------

namespace {

// The real menu scene, a control type already chosen, once it has settled.
struct Menu : GameScenes {
    Menu() {
        // Stored after the base class has made the engine, with its fresh settings, and before the
        // menu loads.
        PlayerPrefs::SetInt(GameUtility::CONTROL_TYPE, 1);
        LoadNow(1);
        Seconds(1.0f);
    }
    // A tap on the named control's centre, then time for the pages to fade.
    void TapOn(const char* _name) {
        const GameObject* o = engine.GetScene()->Find(_name);
        ASSERT_NE(o, nullptr) << _name;
        input.pointerPosition = o->GetComponent<RectTransform>()->GetWorldRect().GetCenter();
        input.pointerHeld = true;
        // Rounds to exactly one frame: 1/60 * 60 + 0.5 is cut to 1. The release is then seen on
        // the first of the 30 frames that follow.
        Seconds(1.0f / 60.0f);
        input.pointerHeld = false;
        Seconds(0.5f);
    }
};

}  // namespace

TEST(ComfortPage, ReachedFromTheSettingsPageItStoresEachChoiceAsItIsMade) {
    Menu m;
    m.TapOn("Settings");
    m.TapOn("Comfort");
    ASSERT_EQ(MainMenu::Instance->GetCurMenu(), 3);
    // Each control is tapped once from its default, so the switches flip and the subtitle size
    // goes from medium, 1, to large, 2.
    for (const char* name : {"DarkPlate", "BatterySaver", "LeftHanded", "AutoFireAid", "LargerSubtitles"}) m.TapOn(name);
    EXPECT_EQ(PlayerPrefs::GetInt(GameUtility::SUBTITLE_PLATE_KEY), 1);
    EXPECT_EQ(PlayerPrefs::GetInt(GameUtility::BATTERY_SAVER_KEY), 1);
    EXPECT_EQ(PlayerPrefs::GetInt(GameUtility::LEFT_HANDED_KEY), 1);
    EXPECT_EQ(PlayerPrefs::GetInt(GameUtility::AUTO_FIRE_AID_KEY), 0) << "the ring starts on; a tap turns it off";
    EXPECT_EQ(PlayerPrefs::GetInt(GameUtility::SUBTITLE_SIZE_KEY), 2);
    EXPECT_EQ(Application::GetTargetFrameRate(), 30) << "the saver caps the menu at once";
    m.TapOn("LargerSubtitles");
    EXPECT_EQ(PlayerPrefs::GetInt(GameUtility::SUBTITLE_SIZE_KEY), 2) << "large is the largest";

    // Set directly in the input state, which the frames run by the next tap pass on, so the
    // recenter button finds a reading of 0.5 to store.
    m.input.hasAccelerometer = true;
    m.input.acceleration = Vector3(0.5f, 0.0f, -0.85f);
    m.TapOn("RecenterTilt");
    EXPECT_EQ(PlayerPrefs::GetFloat(GameUtility::TILT_NEUTRAL_KEY), 0.5f);
    Slider& speed = *m.engine.GetScene()->Find("TiltSensitivity")->GetComponent<Slider>();
    // Setting the value from code also stores it, so no drag is needed. The 9 set next is held at
    // the slider's upper end before it is stored.
    speed.SetValue(1.75f);
    EXPECT_EQ(PlayerPrefs::GetFloat(GameUtility::TILT_SENSITIVITY_KEY), 1.75f);
    speed.SetValue(9.0f);
    EXPECT_EQ(PlayerPrefs::GetFloat(GameUtility::TILT_SENSITIVITY_KEY), 2.0f) << "the slider ends at twice the rate";
    m.TapOn("Back");
    EXPECT_EQ(MainMenu::Instance->GetCurMenu(), 1) << "back leads to the first settings page";
}

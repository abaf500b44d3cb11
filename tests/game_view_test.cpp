// What the player sees of the flight: model attitude, trails, rotors and engine
// sounds, the chase camera's offsets, field of view, rain and intro, the HUD's
// read-outs and fades, its indicators and auto-fire window, the typed intro and
// results with their credits, and the black overlay.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "engine/ui/ui_system.h"
#include "game/frontend/black_screen.h"

#include "tests/game_fixture.h"

using namespace gametest;

TEST(GameView, StraightFlightShowsNoBankAndTheLocalEngine) {
    TinyBattle b;
    b.Start();
    b.Frames(30);
    AirplaneGraphics& g = *b.Plane().GetGraphics();
    EXPECT_LT(Quaternion::Angle(g.myGraphics->GetLocalRotation(), Quaternion::identity()), 0.5f);
    EXPECT_TRUE(g.engineSound->IsEnabled());
    EXPECT_FALSE(g.distanceSound->IsEnabled());
    // Either a playing source or a pitch above zero passes here, so the exact demand on the engine
    // sound is the pitch check that follows.
    EXPECT_TRUE(g.engineSound->IsPlaying() || g.engineSound->GetPitch() > 0.0f);
    // The pitch is the forward share of top speed plus 0.2: 0.7 at half speed and 1.2 at full
    // speed.
    EXPECT_NEAR(g.engineSound->GetPitch(), b.Plane().relativeVel.z / b.Plane().topSpeed + 0.2f, 1e-4f);
    EXPECT_EQ(g.GetAnimator()->GetFloat("Speed"), 1.0f);
}

TEST(GameView, SideslipBanksTheModelIntoTheTurn) {
    TinyBattle b;
    b.Start();
    Airplane& plane = b.Plane();
    // The drift is written again before every frame, so whatever a frame does to the velocity, the
    // next one starts from the same sideslip. Sixty frames give the model a second to roll to its
    // final bank.
    for (int i = 0; i < 60; ++i) {
        b.Body(plane).SetVelocity(Vector3(70.0f, 0.0f, 120.0f));
        b.Frame();
    }
    // Turning the up vector by the model's local rotation leaves only its own roll to measure. At
    // a 45 degree bank up becomes about (-0.71, 0.71, 0), and atan2(0.71, 0.71) gives 45 back; a
    // bank to the wrong side would come out negative.
    const Vector3 up = b.Plane().GetGraphics()->myGraphics->GetLocalRotation() * Vector3::up();
    // A bank of 45 degrees (drift half the top speed) turns the right wing up: up leans left.
    EXPECT_NEAR(std::atan2(-up.x, up.y) * Mathf::Rad2Deg, 45.0f, 1.5f);
}

TEST(GameView, TransportAnimatesSlowlyAndDistantAircraftDropTrailsAndRotors) {
    TinyBattle b;
    b.Start();
    b.Gm().SummonEscortPlane();
    b.Frame();
    Airplane& escort = *b.Gm().GetEscortPlane()->GetMyPlane();
    AirplaneGraphics& g = *escort.GetGraphics();
    EXPECT_EQ(g.GetAnimator()->GetFloat("Speed"), 0.2f);
    EXPECT_TRUE(g.distanceSound->IsEnabled());
    EXPECT_FALSE(g.engineSound->IsEnabled());
    // The distance and its lerped copy get the same value, so there is nothing left to ease
    // between them. The slow update's timer is pushed to 100 so that it does not come due and
    // replace these hand-set distances during the next frames.
    escort.distToPlayer = 1000.0f;
    escort.distToPlayerLerp = 1000.0f;
    escort.slowUpdateTimer = 100.0f;
    b.Frame();
    EXPECT_TRUE(g.wingTrails[0]->IsEnabled()) << "exactly 1000 still draws the trails";
    escort.distToPlayer = 1000.5f;
    escort.distToPlayerLerp = 1000.5f;
    b.Frame();
    EXPECT_FALSE(g.wingTrails[0]->IsEnabled());
    // Taken after a frame at 1000.5, so the next frame must add nothing at all to it. The same
    // value then serves as the base for the check at 300.
    const float spin = g.rotorSpin;
    b.Frame();
    EXPECT_EQ(g.rotorSpin, spin) << "rotors stand still beyond 300";
    escort.distToPlayer = 300.0f;
    escort.distToPlayerLerp = 300.0f;
    b.Frame();
    EXPECT_GT(g.rotorSpin, spin) << "exactly 300 still turns them";
}

TEST(GameView, ChaseCameraTrailsBehindAndWidensWithSpeed) {
    TinyBattle b;
    b.Start();
    b.Frames(20);
    CameraControl& chase = *CameraControl::Instance;
    Airplane& plane = b.Plane();
    EXPECT_NEAR(chase.playerPosOffset.x, 0.0f, 1e-3f) << "no sideslip, no slide";
    EXPECT_NEAR(chase.cam->GetFieldOfView(), 20.0f + 30.0f * plane.relativeVel.z / plane.topSpeed, 1e-3f);
    // The offset is projected on the aircraft's forward axis: a result below -10 means the camera
    // is more than 10 units behind the nose direction, however the aircraft is turned.
    const Vector3 fromPlayer = chase.GetTransform().GetPosition() - b.Pilot().GetTransform().GetPosition();
    EXPECT_LT(Vector3::Dot(fromPlayer, b.Pilot().GetTransform().Forward()), -10.0f) << "the camera sits behind";
    EXPECT_GT(fromPlayer.y, 1.0f) << "and above";
    // The velocity is overwritten and GetCameraPos called directly, with no frame between them, so
    // flight cannot change the value first. A full-speed slide to the right moves the two offsets
    // 6 units in opposite directions, and the slide to the left mirrors both.
    plane.relativeVel = Vector3(plane.topSpeed, 0.0f, 0.0f);
    chase.GetCameraPos();
    EXPECT_FLOAT_EQ(chase.playerPosOffset.x, -6.0f);
    EXPECT_FLOAT_EQ(chase.camPosOffset.x, 6.0f);
    plane.relativeVel = Vector3(-plane.topSpeed, 0.0f, 0.0f);
    chase.GetCameraPos();
    EXPECT_FLOAT_EQ(chase.playerPosOffset.x, 6.0f);
    EXPECT_FLOAT_EQ(chase.camPosOffset.x, -6.0f);
    // Nothing clamps the field of view, on either side.
    const struct {
        float forward, fov;
    } speeds[] = {{0.0f, 20.0f}, {1.0f, 50.0f}, {1.5f, 65.0f}, {-0.5f, 5.0f}};
    for (const auto& c : speeds) {
        // The view is 20 plus 30 times the forward share of top speed. At 1.5 that is 20 + 45 =
        // 65, and flying backwards at half speed gives 20 - 15 = 5.
        plane.relativeVel = Vector3(0.0f, 0.0f, c.forward * plane.topSpeed);
        EXPECT_FLOAT_EQ(chase.GetCameraFOV(), c.fov) << "at " << c.forward << " of top speed";
    }
}

TEST(GameView, RainFollowsTheCloudBandAndItsSoundFollowsTheRain) {
    TinyBattle b;
    b.Start();
    CustomCamRainEffect& rain = *CameraControl::Instance->GetRainEffect();
    b.Freeze(b.Plane(), Vector3(0, 500, 0));
    // The height of 500 is the middle of the band from 400 to 600. Two of the four seconds to full
    // rain give 2 / 4 = 0.5.
    b.Seconds(2.0f);
    EXPECT_NEAR(rain.strength, 0.5f, 0.01f) << "full rain takes 4 s";
    EXPECT_TRUE(rain.IsEnabled());
    EXPECT_NEAR(b.Gm().rainSound->GetVolume(), rain.strength, 0.01f);
    b.Freeze(b.Plane(), Vector3(0, 600, 0));
    // The rain must drain from 0.5 to exactly zero in this time, so it has to fall by at least 0.2
    // a second and stop at zero instead of passing it.
    b.Seconds(2.5f);
    EXPECT_EQ(rain.strength, 0.0f) << "600 is outside the band";
    EXPECT_FALSE(rain.IsEnabled());
    // The band's edges are outside it; a step inside brings the rain.
    for (const float h : {400.0f, 400.5f, 599.5f}) {
        // Starting each height from zero makes any strength after the single frame the work of
        // that height alone. One frame of a four-second rise is only about 0.004, so the check
        // asks for more than zero and not for an amount.
        rain.strength = 0.0f;
        b.Freeze(b.Plane(), Vector3(0, h, 0));
        b.Frame();
        EXPECT_EQ(rain.strength > 0.0f, h != 400.0f) << "at height " << h;
    }
    // A cinematic leaves the rain where it was.
    CameraControl::Instance->SetCinematic(true);
    // The loop ended at 599.5, inside the band, with the strength just above zero. Without the
    // cinematic hold these ten frames would make it grow, so equality proves the hold.
    const float held = rain.strength;
    b.Frames(10);
    EXPECT_EQ(rain.strength, held);
}

// An enemy straight ahead sits in the centre window: the HUD pulls the player's trigger.
TEST(GameView, AutoFireTriggersOnAnEnemyInTheMiddleOfTheScreen) {
    TinyBattle b;
    b.Start();
    b.Freeze(b.Plane(), Vector3(0, 100, 0));
    b.Frames(5);
    Airplane& enemy = b.SummonIdleEnemy();
    AirplaneMachineGun& gun = *b.Plane().GetMachineGun();
    // Beside the nose: outside the window, no fire.
    b.Freeze(enemy, Vector3(400, 100, 600));
    // The enemy is 400 to the side and 600 ahead, roughly 34 degrees off the nose. Twenty frames
    // give the HUD time to pull the trigger if it wrongly would.
    b.Frames(20);
    EXPECT_LE(gun.isFiring, 0.0f);
    const Camera& cam = *CameraControl::Instance->cam;
    const Transform& view = cam.GetTransform();
    // The target is placed along the camera's axis and not the aircraft's, because the window is a
    // region of the screen. The camera sits above and behind the player, so a point straight ahead
    // of the nose need not fall on the screen's centre.
    b.Freeze(enemy, view.GetPosition() + view.Forward() * 600.0f);
    b.Frames(20);
    EXPECT_GT(gun.isFiring, 0.0f);
    // Beyond 2000 the HUD holds fire.
    b.Freeze(enemy, view.GetPosition() + view.Forward() * 2100.0f);
    // The trigger of the step before may still be held in isFiring, so a whole second passes for
    // it to run out before the check.
    b.Seconds(1.0f);
    EXPECT_LE(gun.isFiring, 0.0f);
}

TEST(GameView, TargetsBehindTheCameraAreMirroredAndHeldOnScreen) {
    TinyBattle b;
    b.Start();
    b.Frames(5);
    const Transform& view = CameraControl::Instance->cam->GetTransform();
    // A point on the camera's axis lands in the middle of the 1280 by 720 screen, at (640, 360).
    // Its depth comes back as 0, so callers can use the result directly as a flat position.
    const Vector3 ahead = GameHUD::WorldToScreenPoint(view.GetPosition() + view.Forward() * 100.0f);
    EXPECT_NEAR(ahead.x, 640.0f, 1.0f);
    EXPECT_NEAR(ahead.y, 360.0f, 1.0f);
    EXPECT_EQ(ahead.z, 0.0f);
    // The point is 100 behind the camera and 30 to its right. An unfolded projection would put it
    // left of centre, which is why the horizontal check is against 640.
    const Vector3 behindRight = GameHUD::WorldToScreenPoint(view.GetPosition() - view.Forward() * 100.0f +
                                                            view.Right() * 30.0f);
    // The projection mirrors points behind the camera; the fold mirrors them back, so a
    // target behind on the right is marked on the right, on the bottom edge or below it.
    EXPECT_GT(behindRight.x, 640.0f);
    EXPECT_LE(behindRight.x, 1280.0f);
    EXPECT_GE(behindRight.y, 0.0f);
    EXPECT_LE(behindRight.y, 720.0f);
    // The unit is chosen before rounding: 999.6 is still below 1000, so it is shown in metres and
    // rounds up to 1000m. From 1000 on the value is divided by 1000 and kept to one decimal.
    EXPECT_EQ(GameHUD::NiceDistanceFormat(999.6f), "1000m");
    EXPECT_EQ(GameHUD::NiceDistanceFormat(1000.0f), "1.0km");
    EXPECT_EQ(GameHUD::NiceDistanceFormat(12345.0f), "12.3km");
}

TEST(GameView, DeathStartsWhistleAndSmokeOnceAndTheSeaSilencesTheWhistle) {
    TinyBattle b;
    b.Start();
    b.Gm().SummonAirEnemy(1);
    b.Frames(2);
    Airplane& enemy = b.Enemy(0);
    AirplaneGraphics& g = *enemy.GetGraphics();
    EXPECT_FALSE(g.smokeParticle->IsPlaying());
    // The health is set directly, without going through the damage code, so the effects must come
    // from the graphics noticing the dead aircraft in their next update.
    enemy.health = 0.0f;
    b.Frame();
    EXPECT_TRUE(g.smokeParticle->IsPlaying());
    EXPECT_TRUE(g.whistleSound->IsPlaying());
    // The start point varies between a tenth and a half of the 4 s clip, that is 0.4 to 2.0. The
    // slack of 0.02 covers the one frame of 1/60 s that may already have been played.
    EXPECT_GE(g.whistleSound->GetTime(), 0.4f - 0.02f) << "starts at least a tenth into its 4 s";
    EXPECT_LE(g.whistleSound->GetTime(), 2.0f + 0.02f) << "and at most half way";
    int frames = 0;
    // The body turning kinematic marks the wreck's end in the sea. The limit of 20 seconds of
    // frames keeps a wreck that never lands from hanging the test; the assertion after the loop
    // reports that case.
    while (!b.Body(enemy).IsKinematic() && frames < 60 * 20) {
        b.Frame();
        ++frames;
    }
    ASSERT_TRUE(b.Body(enemy).IsKinematic()) << "the wreck reaches the sea";
    b.Frame();
    EXPECT_FALSE(g.whistleSound->IsPlaying());
    EXPECT_TRUE(g.smokeParticle->IsPlaying()) << "the smoke runs until the aircraft is removed";
}

namespace {

// The match opens with the camera's intro (the small battle skips it).
void WithIntro(TinyBattle& _b) {
    // The hook works on the scene while it is being set up, so it has to be installed before
    // Start. It replaces whatever hook was in the option before.
    _b.options.extra = [](Scene& _s) { _s.Find("GameManager")->GetComponent<GameManager>()->startWithIntro = true; };
}

Vector3 IntroPoint(const Transform& _player) {
    // The sideways and forward parts follow the aircraft's axes, but the lift of 2 is along the
    // world's up, as the intro camera places itself.
    return _player.GetPosition() + _player.Right() * 15.0f + _player.Forward() * 4.0f + Vector3::up() * 2.0f;
}

// Frames until `_done` holds, at most `_limit`; -1 when it never did.
template <class F>
int FramesUntil(TinyBattle& _b, F _done, int _limit) {
    // The count starts at 1 and the condition is tested after each frame, so the result is the
    // number of frames run, including the one that fulfilled it. A condition that already holds on
    // entry still costs one frame and returns 1.
    for (int i = 1; i <= _limit; ++i) {
        _b.Frame();
        if (_done()) return i;
    }
    return -1;
}

}  // namespace

TEST(GameView, IntroRunsThreeShotsTypesTheTitleAndHandsOverToTheChase) {
    TinyBattle b;
    WithIntro(b);
    b.Start();
    CameraControl& chase = *CameraControl::Instance;
    GameHUD& hud = *GameHUD::Instance;
    const Transform& player = b.Pilot().GetTransform();
    EXPECT_TRUE(chase.IsCinematic());
    // The clock of this test is the sum of its waits: checks fall at 2, 3, 5, 7.5 and 11 seconds.
    // Changing one wait shifts every later check against the shots and the typed title.
    b.Seconds(2.0f);
    // The player reference is live, so the expected point is worked out from where the aircraft is
    // now and not from where it was when the intro began.
    EXPECT_NEAR(Vector3::Distance(chase.GetTransform().GetPosition(), IntroPoint(player)), 0.0f, 1e-3f)
        << "beside the aircraft, 15 to its right";
    EXPECT_NEAR(chase.cam->GetFieldOfView(), 12.5f, 0.1f) << "shot 1 widens from 10 to 15 over 4 s";
    EXPECT_EQ(hud.cinematicRect->GetTransform().GetLocalScale().y, 1.0f) << "the frame closes in";
    EXPECT_EQ(hud.hudCanvas->GetAlpha(), 0.0f);
    b.Seconds(1.0f);
    EXPECT_EQ(hud.introText->GetText(), "Battle of the Velmora");
    b.Seconds(2.0f);
    EXPECT_EQ(hud.introText->GetText(), "Battle of the Velmora\n<size=22>World War II, Pacific Theater 1942</size>");
    // This reaches 7.5 s. Shot 2 runs from 4 s to 11 s, so its middle is 4 + 3.5 = 7.5.
    b.Seconds(2.5f);
    EXPECT_NEAR(chase.cam->GetFieldOfView(), 17.5f, 0.1f) << "half way through shot 2";
    b.Seconds(3.5f);
    EXPECT_EQ(hud.introText->GetText(), "") << "erased by the end of the intro";
    // Only the closing blend is left at 11 s, about 75 frames of 1/60 s. The limit of 180 leaves
    // room for a late end, which the sum below then rejects: 11 + 75 / 60 = 12.25.
    const int frames = FramesUntil(b, [&] { return !chase.IsCinematic(); }, 60 * 3);
    ASSERT_GT(frames, 0);
    EXPECT_NEAR(11.0f + frames / 60.0f, 4.0f + 7.0f + 1.25f, 0.1f) << "three shots: 4 s, 7 s and a 1.25 s blend";
    // The chase offset is kept in the aircraft's own axes, so it is turned into world space before
    // it is added to the position.
    const Vector3 chasePoint = player.GetPosition() + player.TransformDirection(chase.playerPosOffset);
    EXPECT_NEAR(Vector3::Distance(chase.GetTransform().GetPosition(), chasePoint), 0.0f, 1e-3f)
        << "the chase pass places the camera in the frame the intro ends";
    b.Seconds(0.3f);
    EXPECT_EQ(hud.cinematicRect->GetTransform().GetLocalScale().y, 1.25f);
    EXPECT_EQ(hud.hudCanvas->GetAlpha(), 1.0f) << "the HUD fades in with the frame";
}

TEST(GameView, MatchInformationAndAltimeterNumberFormats) {
    TinyBattle b;
    b.Start();
    GameManager& gm = b.Gm();
    GameHUD& hud = *GameHUD::Instance;
    const struct {
        int score;
        const char* shown;
    } scores[] = {{42, "00042"}, {0, "00000"}, {123456, "123456"}};
    for (const auto& c : scores) {
        // The time 3725.5 is 1 hour, 2 minutes and 5.5 seconds, and the fraction is cut off.
        // Starting half a second in keeps the frame that follows from tipping the read-out to the
        // next second. Scores are padded to five digits, but longer ones are not cut.
        gm.matchScore = c.score;
        gm.matchTime = 3725.5f;
        b.Frame();
        EXPECT_EQ(hud.matchInfoText->GetText(), std::string("TIME  01:02:05\nSCORE  ") + c.shown);
    }
    // Displayed altitude is twice the height, halves to even; the scale wraps every 62.5.
    const struct {
        float height;
        const char* shown;
        float axisY;
    } heights[] = {{100.0f, "ALT 200", -12.5f}, {125.0f, "ALT 250", 0.0f}, {100.25f, "ALT 200", -13.0f},
                   {100.75f, "ALT 202", -14.0f}};
    // The scale's offset is minus the remainder of twice the height by 62.5, taken before
    // rounding. Height 100 gives 200 - 187.5 = 12.5, and 100.25 gives 200.5 - 187.5 = 13, though
    // both read ALT 200. For 100.75 the read-out is 201.5, which rounds to 202.
    for (const auto& c : heights) {
        b.Freeze(b.Plane(), Vector3(0.0f, c.height, 0.0f));
        // Keeps the altimeter visible through the frame, whether or not the jump between heights
        // would have shown it.
        hud.altVisibleTimer = 3.0f;
        b.Frame();
        EXPECT_EQ(hud.altCounter->GetText(), c.shown);
        EXPECT_FLOAT_EQ(hud.altAxis->GetTransform().GetLocalPosition().y, c.axisY) << "at height " << c.height;
    }
}

TEST(GameView, AltimeterShowsOnlyAfterAClimbBetweenTwoSlowTicks) {
    TinyBattle b;
    b.Start();
    GameHUD& hud = *GameHUD::Instance;
    b.Freeze(b.Plane(), Vector3(0, 100, 0));
    b.Seconds(0.6f);
    EXPECT_GT(hud.altCanvas->GetAlpha(), 0.0f) << "0 to 200 at the second slow tick";
    // The frozen height gives equal read-outs at every slow tick, so nothing renews the display
    // time and the dial fades. Its object is switched off as well, not just made transparent.
    b.Seconds(4.0f);
    EXPECT_EQ(hud.altCanvas->GetAlpha(), 0.0f) << "an unchanged altitude hides it";
    EXPECT_FALSE(hud.altCanvas->GetGameObject().IsActiveSelf());
    b.Freeze(b.Plane(), Vector3(0, 102, 0));
    b.Seconds(1.0f);
    EXPECT_EQ(hud.altCanvas->GetAlpha(), 0.0f) << "2 units is a change of 4 on the dial: too small";
    // The dial goes from 204 to 210, a change of 6, and this one shows. Together with the step
    // before, the smallest change that counts lies above 4 and is at most 6.
    b.Freeze(b.Plane(), Vector3(0, 105, 0));
    b.Seconds(1.0f);
    EXPECT_GT(hud.altCanvas->GetAlpha(), 0.0f);
}

TEST(GameView, PauseFadesTheHudOutAndThePanelInOnRealTime) {
    TinyBattle b;
    b.Start();
    b.Seconds(1.0f);
    GameHUD& hud = *GameHUD::Instance;
    ASSERT_EQ(hud.hudCanvas->GetAlpha(), 1.0f);
    b.Gm().TogglePause();
    // The time scale follows the pause at the match manager's step, after the HUD's.
    b.Frame();
    const float clock = b.Gm().GetMatchTime();
    const float healthTimer = hud.healthBarVisibleTimer;
    // Counting the frame above, five frames have run since the toggle: 5 / 60 = 1/12 s. The fades
    // must run on real time to finish here, because the game's own time stands still.
    b.Frames(4);
    EXPECT_EQ(hud.pausePanel->GetAlpha(), 1.0f) << "within 1/12 s of real time";
    EXPECT_TRUE(hud.pausePanel->GetGameObject().IsActiveSelf());
    EXPECT_EQ(hud.hudCanvas->GetAlpha(), 0.0f);
    EXPECT_FALSE(hud.hudCanvas->GetGameObject().IsActiveSelf());
    // The comparison is exact on purpose: even a tiny step of the clock or of the health bar's
    // timer would mean that scaled time leaked through the pause.
    EXPECT_EQ(b.Gm().GetMatchTime(), clock);
    EXPECT_EQ(hud.healthBarVisibleTimer, healthTimer) << "the scaled timers stand still";
    b.Gm().TogglePause();
    b.Frames(6);
    EXPECT_EQ(hud.pausePanel->GetAlpha(), 0.0f);
    EXPECT_FALSE(hud.pausePanel->GetGameObject().IsActiveSelf());
    EXPECT_EQ(hud.hudCanvas->GetAlpha(), 1.0f);
}

TEST(GameView, PauseButtonAndPanelButtonsPauseResumeAndQuit) {
    // Declared before the battle so that it is destroyed after it: the engine inside the battle is
    // given a pointer to this system.
    UiSystem ui;
    TinyBattle b;
    b.engine.AddSystem(&ui);
    b.Start();
    b.Seconds(1.0f);
    // The name is looked up in the current scene at every call and the button's present rectangle
    // is used, so a position is not carried over from an earlier layout.
    const auto centreOf = [&](const char* _name) {
        const GameObject* o = b.engine.GetScene()->Find(_name);
        return o->GetComponent<RectTransform>()->GetWorldRect().GetCenter();
    };
    const auto tapAt = [&](Vector2 _at) {
        // The pointer has to be on the button before the tap is made, as the tap itself carries no
        // position.
        b.input.pointerPosition = _at;
        b.Tap();
    };
    tapAt(centreOf("PauseButton"));
    EXPECT_TRUE(b.Gm().IsGamePaused());
    // Six frames let the panel finish its fade of 1/12 s before its button is tapped.
    b.Frames(6);
    tapAt(centreOf("Resume"));
    EXPECT_FALSE(b.Gm().IsGamePaused());
    // The pause is set by code this time, since the way in through the pause button has been
    // covered above.
    b.Gm().TogglePause();
    b.Frames(6);
    tapAt(centreOf("Quit"));
    // One more frame lets the requested scene change happen before the index is read.
    b.Frame();
    EXPECT_EQ(b.engine.GetScene()->GetIndex(), 1);
}

TEST(GameView, HitMarkSwapsForTheSightAndBothReturnInAQuarterSecond) {
    TinyBattle b;
    b.Start();
    GameHUD& hud = *GameHUD::Instance;
    hud.HitMark();
    // One frame of a quarter-second fade is (1 / 60) / 0.25, about 0.07. The mark is therefore
    // already slightly below full and the sight slightly above zero, which is why the limits are
    // 0.9 and 0.1.
    b.Frame();
    EXPECT_LT(hud.crosshair->GetColor().a, 0.1f);
    EXPECT_GT(hud.hitmark->GetColor().a, 0.9f);
    // Far enough into the fade for the mark to fall clearly below 0.9, so the check after the
    // second hit cannot pass without a restart.
    b.Seconds(0.1f);
    hud.HitMark();
    b.Frame();
    EXPECT_GT(hud.hitmark->GetColor().a, 0.9f) << "a new hit restarts the mark at full strength";
    b.Seconds(0.25f);
    EXPECT_EQ(hud.crosshair->GetColor().a, 1.0f);
    EXPECT_EQ(hud.hitmark->GetColor().a, 0.0f);
}

// The sight shows the gun's heat, and an aircraft without a gun shows the plain sight.
TEST(GameView, CrosshairShowsTheOverheatAndCopesWithoutAGun) {
    TinyBattle b;
    b.Start();
    GameHUD& hud = *GameHUD::Instance;
    AirplaneMachineGun& gun = *b.Plane().GetMachineGun();
    // Two seconds of remaining overheat fill 2 * 0.25 = 0.5 of the ring. The tolerance is the
    // share that drains in a single frame, 0.25 / 60.
    gun.overHeatTimeOut = 2.0f;
    b.Frame();
    EXPECT_EQ(hud.crosshair->GetSprite(), hud.crosshairSprites[1]);
    EXPECT_NEAR(hud.crosshair->GetFillAmount(), 2.0f * 0.25f, 0.25f / 60.0f) << "a quarter of the ring a second";
    gun.overHeatTimeOut = 0.0f;
    b.Frame();
    EXPECT_EQ(hud.crosshair->GetSprite(), hud.crosshairSprites[0]);
    EXPECT_EQ(hud.crosshair->GetFillAmount(), 1.0f);
    // The gun is made hot again before it is detached, so the plain, full sight that follows shows
    // that the HUD no longer reads this gun's heat.
    gun.overHeatTimeOut = 2.0f;
    b.Plane().machineGun = nullptr;
    b.Frame();
    EXPECT_EQ(hud.crosshair->GetSprite(), hud.crosshairSprites[0]);
    EXPECT_EQ(hud.crosshair->GetFillAmount(), 1.0f);
}

TEST(GameView, HealthBarShowsAChangeForThreeSecondsInItsColour) {
    TinyBattle b;
    b.Start();
    GameHUD& hud = *GameHUD::Instance;
    b.Seconds(4.0f);
    EXPECT_EQ(hud.healthBarCanvas->GetAlpha(), 0.0f) << "shown at the start, gone after 3 s and a fade";
    b.Plane().SetHealth(75.0f);
    b.Frame();
    EXPECT_EQ(hud.healthBarImg->GetFillAmount(), 0.75f);
    const Color c = hud.healthBarImg->GetColor();
    // The colour is built from the filled share f as (1 - f, f, 0): 0.75 gives (0.25, 0.75, 0).
    // These values are exact in binary, so plain equality works.
    EXPECT_EQ(c, Color(0.25f, 0.75f, 0.0f, 1.0f));
    b.Seconds(0.5f);
    EXPECT_EQ(hud.healthBarCanvas->GetAlpha(), 1.0f);
    b.Plane().SetHealth(0.0f);
    // The first change lies 3.4 s back by now, more than its three seconds. The bar is still fully
    // visible only because the second change started the time again.
    b.Seconds(2.9f);
    EXPECT_EQ(hud.healthBarImg->GetColor(), Color(1.0f, 0.0f, 0.0f, 1.0f)) << "empty and red";
    EXPECT_EQ(hud.healthBarCanvas->GetAlpha(), 1.0f);
    b.Seconds(0.7f);
    EXPECT_EQ(hud.healthBarCanvas->GetAlpha(), 0.0f);
}

TEST(GameView, SubtitlesShowUnderTheCommanderAndInAJapaneseFace) {
    TinyBattle b;
    b.Start();
    GameHUD& hud = *GameHUD::Instance;
    hud.SetSubtitle("Bandits at two o'clock.", 2.0f);
    EXPECT_EQ(hud.subtitle->GetText(), "<color=blue>[Commander]</color>\nBandits at two o'clock.");
    b.Frame();
    EXPECT_TRUE(hud.subtitlePlate->IsActiveSelf());
    RectTransform& plate = *hud.subtitlePlate->GetComponent<RectTransform>();
    // The height of a single line is kept as the base for both later checks: the plate must exceed
    // it for the long text and return to exactly this value.
    const float oneLine = plate.GetSizeDelta().y;
    hud.SetSubtitle("Carrier to Falcon One. Enemy fighters at two o'clock low, a dozen of them at least. "
                    "Engage and bring them down before they reach the fleet.",
                    2.0f);
    // No frame runs between the call and the check, so SetSubtitle has to lay out the text and
    // size the plate itself, at once.
    EXPECT_GT(plate.GetSizeDelta().y, oneLine) << "the plate grows to hold every wrapped line";
    EXPECT_GE(plate.GetSizeDelta().y, hud.subtitle->GetPreferredHeight());
    hud.SetSubtitle("Bandits at two o'clock.", 2.0f);
    EXPECT_EQ(plate.GetSizeDelta().y, oneLine) << "and shrinks back";
    b.Gm().subtitleLanguage = GameManager::Language::off;
    // With subtitles off the call is dropped whole, its time included. Had the 10 s been taken
    // over, the old line would still stand after the 2.1 s below.
    hud.SetSubtitle("ignored", 10.0f);
    EXPECT_EQ(hud.subtitle->GetText(), "<color=blue>[Commander]</color>\nBandits at two o'clock.");
    b.Seconds(2.1f);
    EXPECT_EQ(hud.subtitle->GetText(), "") << "cleared when its own time runs out";
    EXPECT_FALSE(hud.subtitlePlate->IsActiveSelf());

    // Kana, kanji and the Japanese punctuation all come from the Japanese face.
    b.Gm().subtitleLanguage = GameManager::Language::japanese;
    const std::string line = "敵機、二時の方向。撃墜せよ！";
    hud.SetSubtitle(line, 3.0f);
    const TextLayout& layout = hud.subtitle->GetLayout();
    EXPECT_EQ(layout.GetMissingGlyphCount(), 0);
    int japanese = 0;
    // Glyphs are counted by the face they were taken from, where index 2 is the Japanese one. The
    // line has 14 characters but 42 bytes in UTF-8, so a count of 14 also shows that it was
    // decoded by character.
    for (const PlacedGlyph& g : layout.GetGlyphs()) japanese += g.glyph.face == 2 ? 1 : 0;
    EXPECT_EQ(japanese, 14) << "every character of the line";
}

TEST(GameView, EnemyIndicatorsFollowTheirAircraftAndVanishWithThem) {
    TinyBattle b;
    b.Start();
    GameHUD& hud = *GameHUD::Instance;
    // The reference is to a fixed slot in the HUD's cache, so the same marker can be followed from
    // pooled to summoned to shot down.
    GameHUD::TargetUI& marker = hud.targetsUICache[0];
    b.Frame();
    EXPECT_FALSE(marker.rect->GetGameObject().IsActiveSelf()) << "a pooled enemy has no marker";
    b.Gm().SummonAirEnemy(1);
    b.Frames(2);
    Airplane& enemy = b.Enemy(0);
    ASSERT_TRUE(marker.thePlane == &enemy);
    EXPECT_TRUE(marker.rect->GetGameObject().IsActiveSelf());
    // The HUD steps before the enemy's body: it shows the distance of the frame before.
    const float distance = enemy.GetDistToPlayer();
    b.Frame();
    EXPECT_EQ(marker.meterText->GetText(), GameHUD::NiceDistanceFormat(distance));
    enemy.health = 0.0f;
    b.Frame();
    EXPECT_FALSE(marker.rect->GetGameObject().IsActiveSelf()) << "gone at once when shot down";
}

TEST(GameView, EscortAndRescueMarkersAlternateTheirWordWithTheDistance) {
    TinyBattle b;
    b.Start();
    GameHUD& hud = *GameHUD::Instance;
    GameManager& gm = b.Gm();
    b.Freeze(b.Plane(), Vector3(0, 100, 0));
    b.Frame();
    EXPECT_FALSE(hud.escortUICache.rect->GetGameObject().IsActiveSelf()) << "no escort count-down, no marker";
    EXPECT_FALSE(hud.locateUICache.rect->GetGameObject().IsActiveSelf()) << "no search, no marker";
    gm.SummonEscortPlane();
    b.Frame();
    Airplane& escort = *gm.GetEscortPlane()->GetMyPlane();
    const struct {
        float distance;
        const char* shown;
    } bands[] = {{499.0f, "499m"}, {700.0f, "<size=18>ESCORT</size>"}, {1200.0f, "1.2km"},
                 {1600.0f, "<size=18>ESCORT</size>"}};
    for (const auto& c : bands) {
        // The player is frozen at the origin of this axis and at the same height, so z is the
        // distance itself. Bands are 500 wide and the odd ones show the word: 700 / 500 gives band
        // 1 and ESCORT, 1200 / 500 gives band 2 and the distance.
        b.Freeze(escort, Vector3(0, 100, c.distance));
        b.Frame();
        EXPECT_TRUE(hud.escortUICache.rect->GetGameObject().IsActiveSelf());
        EXPECT_EQ(hud.escortUICache.meterText->GetText(), c.shown) << "at " << c.distance;
    }
    EXPECT_EQ(hud.escortUICache.meterText->GetColor(), Color(0, 1, 0, 1));

    gm.SetLocateObjective(false);
    b.Frame();
    EXPECT_TRUE(hud.locateUICache.rect->GetGameObject().IsActiveSelf());
    // The test does not choose the search position, so the distance is measured and the expected
    // text picked by the same band rule.
    const float d = Vector3::Distance(b.Pilot().GetTransform().GetPosition(), gm.GetLocateObjective().searchPos);
    const bool wordBand = static_cast<int>(d / 500.0f) % 2 == 1;
    EXPECT_EQ(hud.locateUICache.meterText->GetText(),
              wordBand ? std::string("<size=18>SEARCH</size>") : GameHUD::NiceDistanceFormat(d));
    // Once the target is spotted the fixed word replaces the alternation, whatever the distance.
    // The three seconds leave time for the shape to ease down to half its size.
    gm.locateObjective.spotted = true;
    b.Seconds(3.0f);
    EXPECT_EQ(hud.locateUICache.meterText->GetText(), "<size=18><b>LOCATED</b></size>");
    EXPECT_NEAR(hud.locateUICache.shape->GetTransform().GetLocalScale().x, 0.5f, 0.01f) << "shrinks once found";
}

namespace {

// Loses the player's aircraft with the given match and runs to the typed statistics.
void LoseTheMatch(TinyBattle& _b, int _score, int _kills, float _time) {
    GameManager& gm = _b.Gm();
    // The figures are written before the fatal damage, so the end of the match finds them in
    // place. No frame runs in here: the caller must let time pass for the results to appear.
    gm.matchScore = _score;
    gm.killCount = _kills;
    gm.matchTime = _time;
    _b.Plane().ApplyDamage(999);
}

std::string Results() { return GameHUD::Instance->resultText->GetText(); }

}  // namespace

TEST(GameView, ResultsTypeTheMatchWaitForNewTapsAndPayWhatTheyShow) {
    TinyBattle b;
    b.Start();
    b.Gm().highestScore = 1000;
    LoseTheMatch(b, 1234, 7, 300.0f);
    // The waits and taps below follow the results' own schedule: opening, typed statistics, a tap,
    // the count-up and a last tap. This first tap comes while the statistics are not yet complete
    // and must be forgotten, not stored for later.
    b.Seconds(6.1f);
    EXPECT_EQ(GameHUD::Instance->resultText->GetTransform().GetParent()->GetLocalScale().x, 1.0f) << "open";
    b.Tap();
    b.Seconds(2.5f);
    EXPECT_NE(Results().find("your score: 1234\nhighest score: 1000\n \ntotal kills: 7\nrescue times: 0\n"
                             "sucessful escorts: 0\n \ntime played: 00:05:00"),
              std::string::npos)
        << Results();
    b.Seconds(1.0f);
    EXPECT_NE(Results().find("time played"), std::string::npos) << "a tap before the statistics does nothing";
    b.Tap();
    b.Seconds(1.2f);
    // Searching backwards from position 0 can match only at the very start, so this is a test for
    // the prefix that accepts whichever number the count has reached.
    EXPECT_EQ(Results().rfind("<size=48>+", 0), 0u) << "counting up";
    b.Seconds(3.0f);
    EXPECT_EQ(Results(), "<size=48>+311\xC2\xA5</size>");
    // The two numbers are the payment and the balance after it. They are equal because this battle
    // began without credits.
    EXPECT_TRUE(Log::Contains("[GameManager] earned 311 credits: 311"));
    b.Tap();
    // The black overlay is requested first and the scene changes afterwards, so the two checks are
    // split to catch the state between them.
    b.Seconds(0.6f);
    ASSERT_NE(BlackScreen::Instance, nullptr);
    EXPECT_TRUE(BlackScreen::Instance->showBlackScreen);
    b.Seconds(0.6f);
    EXPECT_EQ(b.engine.GetScene()->GetIndex(), 1);
}

// One rounding rule for the shown and the paid credits: halves go to the even neighbour.
TEST(GameView, ResultsShowAndPayTheSameRoundedCredits) {
    const struct {
        int score, kills;
        float time;
        int credits;
    } cases[] = {{0, 0, 125.0f, 12}, {0, 0, 135.0f, 14}, {4, 0, 0.0f, 0}, {0, 0, 20.0f, 2}};
    // With no score and no kills, ten seconds earn one credit. So 125 s is 12.5 and goes to 12,
    // while 135 s is 13.5 and goes to 14: both halves land on the even number. Each case gets a
    // battle of its own.
    for (const auto& c : cases) {
        TinyBattle b;
        b.Start();
        LoseTheMatch(b, c.score, c.kills, c.time);
        b.Seconds(9.0f);
        b.Tap();
        b.Seconds(4.5f);
        const std::string shown = "<size=48>+" + std::to_string(c.credits) + "\xC2\xA5</size>";
        EXPECT_EQ(Results(), shown) << "for " << c.time << " s";
        EXPECT_TRUE(Log::Contains("[GameManager] earned " + std::to_string(c.credits) + " credits: "));
        EXPECT_EQ(GameHUD::RoundCredits(GameHUD::EstimateCredits(c.score, c.kills, c.time)), c.credits);
    }
}

// Estimates beyond what a balance can hold pay the most it holds, never a wrapped
// or undefined number; a NaN estimate pays nothing.
TEST(GameView, CreditRoundingStaysInsideTheBalance) {
    const struct {
        float estimate;
        int paid;
    } cases[] = {{1e12f, std::numeric_limits<int>::max()},
                 {2147483647.0f, std::numeric_limits<int>::max()},
                 {-1e12f, std::numeric_limits<int>::min()},
                 {std::numeric_limits<float>::infinity(), std::numeric_limits<int>::max()},
                 {std::numeric_limits<float>::quiet_NaN(), 0},
                 {2.5f, 2}};
    // Converting a float outside the range of int is undefined in C++, so the limits must be
    // applied before the conversion. The float 2147483647 is really 2147483648, one too many for
    // an int, and NaN fails every ordered comparison, so it needs a case of its own.
    for (const auto& c : cases) EXPECT_EQ(GameHUD::RoundCredits(c.estimate), c.paid) << "for " << c.estimate;
    // The largest kill count has to arrive at the ceiling by way of the estimate. A product formed
    // in int could wrap before the rounding ever saw it.
    EXPECT_EQ(GameHUD::RoundCredits(GameHUD::EstimateCredits(0, std::numeric_limits<int>::max(), 0.0f)),
              std::numeric_limits<int>::max());
}

// A pause freezes the fades and the count-up, never the wait for a tap.
TEST(GameView, PauseFreezesTheCountUpButNotTheTaps) {
    TinyBattle b;
    b.Start();
    LoseTheMatch(b, 1234, 7, 300.0f);
    b.Seconds(9.0f);
    b.Gm().TogglePause();
    // This frame lets the time scale follow the pause before the tap is made, so the tap falls in
    // stopped time.
    b.Frame();
    b.Tap();
    b.Seconds(1.0f);
    EXPECT_NE(Results().find("time played"), std::string::npos) << "the fade stands still";
    b.Gm().TogglePause();
    b.Seconds(1.5f);
    ASSERT_EQ(Results().rfind("<size=48>+", 0), 0u) << "the tap made in the pause counted";
    b.Gm().TogglePause();
    b.Frame();
    const std::string frozen = Results();
    b.Seconds(1.0f);
    EXPECT_EQ(Results(), frozen);
    // The credits are stored when the count-up is over, not when it starts, so a count frozen half
    // way has not written the key yet.
    EXPECT_FALSE(PlayerPrefs::HasKey("MY_CREDITS"));
}

TEST(GameView, BlackScreenOpensBlackThenFollowsItsFlag) {
    TinyBattle b;
    b.Start();
    BlackScreen& black = *BlackScreen::Instance;
    CanvasGroup& overlay = *black.canvasGroup;
    b.Seconds(0.15f);
    EXPECT_EQ(overlay.GetAlpha(), 1.0f) << "black for the first 0.2 s";
    EXPECT_TRUE(overlay.IsBlocksRaycasts());
    // The total is now 0.75 s, just past the 0.2 s of black and the 0.5 s of fading.
    b.Seconds(0.6f);
    EXPECT_EQ(overlay.GetAlpha(), 0.0f) << "clear 0.5 s later";
    EXPECT_FALSE(overlay.IsBlocksRaycasts());
    black.showBlackScreen = true;
    b.Frame();
    EXPECT_TRUE(overlay.IsBlocksRaycasts()) << "swallows taps from the first step on";
    b.Seconds(0.5f);
    EXPECT_EQ(overlay.GetAlpha(), 1.0f);
}

TEST(GameView, TrackNameShowsForTenSecondsAfterEachNewTrack) {
    TinyBattle b;
    b.Start();
    GameHUD& hud = *GameHUD::Instance;
    b.Seconds(1.0f);
    EXPECT_EQ(hud.musicInfoText->GetText(), "") << "without a music player the name is never touched";
    // No music player calls this in the small battle, so the test makes the calls itself, each one
    // standing for a frame's update.
    hud.UpdateMusicInfo("Zero Hour");
    EXPECT_EQ(hud.musicInfoText->GetText(), "\"Zero Hour\"");
    EXPECT_EQ(hud.musicDisplayTimer, 10.0f);
    for (int i = 0; i < 120; ++i) hud.UpdateMusicInfo("Zero Hour");
    EXPECT_GT(hud.musicInfoText->GetColor().g, 0.9f) << "eases to green";
    // The display time is ended by hand while the title stays the same: a different title would
    // count as a new track and set the timer back to 10.
    hud.musicDisplayTimer = 0.0f;
    for (int i = 0; i < 240; ++i) hud.UpdateMusicInfo("Zero Hour");
    EXPECT_LT(hud.musicInfoText->GetColor().a, 0.1f) << "and out once its time is up";
}

// What the player sees of the flight: model attitude, trails, rotors and engine
// sounds, the chase camera's offsets, field of view and rain, and the HUD's
// auto-fire window and indicator folding.
#include <gtest/gtest.h>

#include <cmath>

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
    EXPECT_TRUE(g.engineSound->IsPlaying() || g.engineSound->GetPitch() > 0.0f);
    EXPECT_NEAR(g.engineSound->GetPitch(), b.Plane().relativeVel.z / b.Plane().topSpeed + 0.2f, 1e-4f);
    EXPECT_EQ(g.GetAnimator()->GetFloat("Speed"), 1.0f);
}

TEST(GameView, SideslipBanksTheModelIntoTheTurn) {
    TinyBattle b;
    b.Start();
    Airplane& plane = b.Plane();
    for (int i = 0; i < 60; ++i) {
        b.Body(plane).SetVelocity(Vector3(70.0f, 0.0f, 120.0f));
        b.Frame();
    }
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
    escort.distToPlayer = 1000.0f;
    escort.distToPlayerLerp = 1000.0f;
    escort.slowUpdateTimer = 100.0f;
    b.Frame();
    EXPECT_TRUE(g.wingTrails[0]->IsEnabled()) << "exactly 1000 still draws the trails";
    escort.distToPlayer = 1000.5f;
    escort.distToPlayerLerp = 1000.5f;
    b.Frame();
    EXPECT_FALSE(g.wingTrails[0]->IsEnabled());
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
    const Vector3 fromPlayer = chase.GetTransform().GetPosition() - b.Pilot().GetTransform().GetPosition();
    EXPECT_LT(Vector3::Dot(fromPlayer, b.Pilot().GetTransform().Forward()), -10.0f) << "the camera sits behind";
    EXPECT_GT(fromPlayer.y, 1.0f) << "and above";
    plane.relativeVel = Vector3(plane.topSpeed, 0.0f, 0.0f);
    chase.GetCameraPos();
    EXPECT_FLOAT_EQ(chase.playerPosOffset.x, -6.0f);
    EXPECT_FLOAT_EQ(chase.camPosOffset.x, 6.0f);
}

TEST(GameView, RainFollowsTheCloudBandAndItsSoundFollowsTheRain) {
    TinyBattle b;
    b.Start();
    CustomCamRainEffect& rain = *CameraControl::Instance->GetRainEffect();
    b.Freeze(b.Plane(), Vector3(0, 500, 0));
    b.Seconds(2.0f);
    EXPECT_NEAR(rain.strength, 0.5f, 0.01f) << "full rain takes 4 s";
    EXPECT_TRUE(rain.IsEnabled());
    EXPECT_NEAR(b.Gm().rainSound->GetVolume(), rain.strength, 0.01f);
    b.Freeze(b.Plane(), Vector3(0, 600, 0));
    b.Seconds(2.5f);
    EXPECT_EQ(rain.strength, 0.0f) << "600 is outside the band";
    EXPECT_FALSE(rain.IsEnabled());
}

// An enemy straight ahead sits in the centre window: the HUD pulls the player's trigger.
TEST(GameView, AutoFireTriggersOnAnEnemyInTheMiddleOfTheScreen) {
    TinyBattle b;
    b.Start();
    b.Freeze(b.Plane(), Vector3(0, 100, 0));
    b.Frames(5);
    b.Gm().SummonAirEnemy(1);
    b.Frame();
    Airplane& enemy = b.Enemy(0);
    enemy.GetComponent<EnemyPlane>()->SetEnabled(false);
    AirplaneMachineGun& gun = *b.Plane().GetMachineGun();
    // Beside the nose: outside the window, no fire.
    b.Freeze(enemy, Vector3(400, 100, 600));
    b.Frames(20);
    EXPECT_LE(gun.isFiring, 0.0f);
    const Camera& cam = *CameraControl::Instance->cam;
    const Transform& view = cam.GetTransform();
    b.Freeze(enemy, view.GetPosition() + view.Forward() * 600.0f);
    b.Frames(20);
    EXPECT_GT(gun.isFiring, 0.0f);
    // Beyond 2000 the HUD holds fire.
    b.Freeze(enemy, view.GetPosition() + view.Forward() * 2100.0f);
    b.Seconds(1.0f);
    EXPECT_LE(gun.isFiring, 0.0f);
}

TEST(GameView, TargetsBehindTheCameraAreMirroredAndHeldOnScreen) {
    TinyBattle b;
    b.Start();
    b.Frames(5);
    const Transform& view = CameraControl::Instance->cam->GetTransform();
    const Vector3 ahead = GameHUD::WorldToScreenPoint(view.GetPosition() + view.Forward() * 100.0f);
    EXPECT_NEAR(ahead.x, 640.0f, 1.0f);
    EXPECT_NEAR(ahead.y, 360.0f, 1.0f);
    EXPECT_EQ(ahead.z, 0.0f);
    const Vector3 behindRight = GameHUD::WorldToScreenPoint(view.GetPosition() - view.Forward() * 100.0f +
                                                            view.Right() * 30.0f);
    // The projection mirrors points behind the camera; the fold mirrors them back, so a
    // target behind on the right is marked on the right, on the bottom edge or below it.
    EXPECT_GT(behindRight.x, 640.0f);
    EXPECT_LE(behindRight.x, 1280.0f);
    EXPECT_GE(behindRight.y, 0.0f);
    EXPECT_LE(behindRight.y, 720.0f);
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
    enemy.health = 0.0f;
    b.Frame();
    EXPECT_TRUE(g.smokeParticle->IsPlaying());
    EXPECT_TRUE(g.whistleSound->IsPlaying());
    EXPECT_GE(g.whistleSound->GetTime(), 0.4f - 0.02f) << "starts at least a tenth into its 4 s";
    EXPECT_LE(g.whistleSound->GetTime(), 2.0f + 0.02f) << "and at most half way";
    int frames = 0;
    while (!b.Body(enemy).IsKinematic() && frames < 60 * 20) {
        b.Frame();
        ++frames;
    }
    ASSERT_TRUE(b.Body(enemy).IsKinematic()) << "the wreck reaches the sea";
    b.Frame();
    EXPECT_FALSE(g.whistleSound->IsPlaying());
    EXPECT_TRUE(g.smokeParticle->IsPlaying()) << "the smoke runs until the aircraft is removed";
}

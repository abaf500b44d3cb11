// The battle's rules at the places where a slip is felt at once: a round does
// its own damage and nothing more, the joystick scheme keeps the fire side of
// the screen on the right and an overheated gun locked, an aircraft at exactly
// its height is pushed down, a dead one spins whatever it weighs, the
// distance everybody reads is smoothed, the player's rounds lead against the
// drift and fly flatter, muzzle flashes show out to 300 units, a falling
// aircraft whistles until it reaches the sea, and once the player is down the
// commander stays silent.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/resources/resources.h"
#include "game/missions/game_missions.h"
#include "game/missions/radio_calls.h"
#include "game/scenes/scenes.h"
#include "tests/game_fixture.h"

using namespace gametest;

namespace {

// An enemy's round launched straight at the player's aircraft from `_range` ahead.
void ShootAtThePlayer(TinyBattle& _b, float _range) {
    const Vector3 player = _b.Plane().GetTransform().GetPosition();
    _b.Gm().GetBullet()->StartBullet(player + Vector3(0, 0, _range), Vector3(0, 0, -1), Vector3::zero(), 800.0f, false);
}

}  // namespace

TEST(RoundContracts, AnEnemyRoundTakesTwentyFiveFromThePlayerAndIsNoCrash) {
    TinyBattle b;
    b.Start();
    b.Freeze(b.Plane(), Vector3(0, 100, 0));
    for (float expected : {75.0f, 50.0f}) {
        ShootAtThePlayer(b, 80.0f);
        b.Seconds(0.2f);
        EXPECT_EQ(b.Plane().health, expected) << "one enemy round should take exactly 25";
        EXPECT_EQ(GameHUD::Instance->hitMarkTimer, 0.0f) << "an enemy's round shows the player's hit mark";
    }
    EXPECT_TRUE(CameraControl::Instance->lensDirtParticle->IsPlaying()) << "a hit on the player dirties the lens";
}

TEST(RoundContracts, AnEnemyFlyingIntoAHullTakesNoDamage) {
    const Vector3 hull(0, 300, 3000);
    TinyBattle b;
    b.options.extra = [hull](Scene& _s) {
        BoxCollider* box = _s.CreateObject("Hull")->AddComponent<BoxCollider>();
        box->GetTransform().SetPosition(hull);
        box->SetTrigger(true);
        box->SetSize(Vector3(60, 60, 60));
    };
    b.Start();
    Airplane& enemy = b.SummonIdleEnemy();
    b.Body(enemy).SetVelocity(Vector3::zero());
    b.Body(enemy).SetPosition(hull + Vector3(0, 0, -20));
    b.Seconds(1.0f);
    EXPECT_EQ(enemy.health, 100.0f) << "only the player's aircraft is hurt by what it flies into";
}

TEST(JoystickContracts, OnlyATouchRightOfTheMiddleFires) {
    // The screen is 1280 wide: the stick sits left, the fire side starts after pixel 640.
    const struct {
        float x;
        bool fires;
    } cases[] = {{100.0f, false}, {639.0f, false}, {640.0f, false}, {641.0f, true}, {1200.0f, true}};
    for (const auto& c : cases) {
        TinyBattle b;
        PlayerPrefs::SetInt("CONTROL_TYPE", 0);
        PlayerPrefs::SetInt("AUTO_FIRE_VALUE", 0);
        b.Start();
        b.input.touches = {TouchAt(c.x)};
        b.Frame();
        EXPECT_EQ(b.Plane().GetMachineGun()->isFiring > 0.0f, c.fires) << "a touch at x = " << c.x;
    }
}

TEST(JoystickContracts, TheStickSteersAndATouchOnItsSideNeither) {
    TinyBattle b;
    PlayerPrefs::SetInt("CONTROL_TYPE", 0);
    PlayerPrefs::SetInt("AUTO_FIRE_VALUE", 0);
    b.input.pointerHeld = true;
    b.input.touches = {TouchAt(200.0f)};
    b.Start();
    Input::SetVirtualAxis("Horizontal", 0.5f);
    const float heading = b.Pilot().rotateTowards;
    b.Frames(6);
    EXPECT_FLOAT_EQ(b.Pilot().inputX, 0.25f) << "half the stick gives a quarter turn rate";
    EXPECT_GT(b.Pilot().rotateTowards, heading) << "a stick to the right turns right";
    EXPECT_LE(b.Plane().GetMachineGun()->isFiring, 0.0f) << "holding the stick side does not fire";
}

TEST(JoystickContracts, AnOverheatedGunIgnoresTheFireSide) {
    TinyBattle b;
    PlayerPrefs::SetInt("CONTROL_TYPE", 0);
    PlayerPrefs::SetInt("AUTO_FIRE_VALUE", 0);
    b.Start();
    AirplaneMachineGun& gun = *b.Plane().GetMachineGun();
    gun.overHeatTimeOut = 2.0f;
    b.input.touches = {TouchAt(1000.0f)};
    b.Frame();
    EXPECT_LE(gun.isFiring, 0.0f) << "a locked gun was triggered";
}

TEST(FlightContracts, AtExactlyTheFlightHeightTheAircraftIsPushedDown) {
    // The flight height of the small battle is 100; below it the push is up.
    const struct {
        float height, accel;
    } cases[] = {{100.0f, -20.0f}, {99.9f, 20.0f}, {100.1f, -20.0f}};
    for (const auto& c : cases) {
        TinyBattle b;
        b.options.playerTopSpeed = 100000.0f;  // no speed cap in the way
        b.Start();
        b.Body(b.Plane()).SetPosition(Vector3(0, c.height, 0));
        b.Body(b.Plane()).SetVelocity(Vector3(0, 0, 50));
        b.FrameWithOneStep();
        b.Body(b.Plane()).SetPosition(Vector3(0, c.height, 0));
        b.Body(b.Plane()).SetVelocity(Vector3(0, 0, 50));
        b.FrameWithOneStep();
        EXPECT_NEAR(b.Body(b.Plane()).GetVelocity().y, (c.accel - 9.81f) * Time::FixedDeltaTime(), 1e-3f)
            << "at height " << c.height;
    }
}

TEST(FlightContracts, ADeadAircraftSpinsAboutItsNoseWhateverItWeighs) {
    for (float mass : {1000.0f, 4000.0f}) {
        TinyBattle b;
        b.Start();
        b.Body(b.Plane()).SetMass(mass);
        b.Plane().health = 0.0f;
        b.Seconds(0.5f);
        const Vector3 spin = b.Plane().GetTransform().InverseTransformDirection(b.Body(b.Plane()).GetAngularVelocity());
        EXPECT_GT(std::fabs(spin.z), 0.3f) << "mass " << mass << ": a dead aircraft should roll, spin was (" << spin.x
                                           << ", " << spin.y << ", " << spin.z << ")";
    }
}

TEST(FlightContracts, TheDistanceEverybodyReadsIsSmoothed) {
    TinyBattle b;
    b.Start();
    Airplane& enemy = b.SummonIdleEnemy();
    const Vector3 player = b.Plane().GetTransform().GetPosition();
    b.Freeze(b.Plane(), player);
    b.Freeze(enemy, player + Vector3(0, 0, 1000));
    b.Seconds(3.0f);
    ASSERT_NEAR(enemy.GetDistToPlayer(), 1000.0f, 1.0f);
    b.Freeze(enemy, player + Vector3(0, 0, 2000));
    b.Seconds(0.2f);
    // Each frame closes a sixth of the gap: 0.2 s after the jump the read distance is on its way, not there.
    EXPECT_GT(enemy.GetDistToPlayer(), 1100.0f) << "the read distance jumped with the aircraft";
    EXPECT_LT(enemy.GetDistToPlayer(), 1990.0f) << "the read distance did not follow";
}

namespace {

// The one round in flight, or nullptr.
Bullet* RoundInFlight(TinyBattle& _b) {
    for (Bullet* round : engine::Live(_b.Gm().bulletCache))
        if (round->GetGameObject().IsActiveSelf()) return round;
    return nullptr;
}

}  // namespace

TEST(GunContracts, ThePlayersRoundsLeadAgainstTheDriftAndFlyFlatter) {
    TinyBattle b;
    b.Start();
    b.Pilot().SetEnabled(false);  // nothing caps or steers the body
    b.Freeze(b.Plane(), Vector3(0, 100, 0));
    b.Body(b.Plane()).SetRotation(Quaternion::identity());
    b.Body(b.Plane()).SetVelocity(Vector3(0, 1000, 0));
    b.Frame();
    b.Plane().GetMachineGun()->Fire();
    b.Frame();
    const Bullet* round = RoundInFlight(b);
    ASSERT_NE(round, nullptr);
    // Aim 197 ahead of the muzzle, less a tenth of the drift (100 up), its height quartered.
    const Vector3 expected = Vector3(0, -25, 197).Normalized();
    const Vector3 flown = round->GetTransform().Forward();
    EXPECT_NEAR(flown.y, expected.y, 0.015f) << "the round left along (" << flown.x << ", " << flown.y << ", "
                                             << flown.z << ")";
    EXPECT_NEAR(flown.x, 0.0f, 0.015f);
}

TEST(GunContracts, MuzzleFlashesShowOutToThreeHundredUnits) {
    for (float distance : {300.0f, 301.0f}) {
        TinyBattle b;
        ParticleSystem* flash = nullptr;
        b.options.extra = [&flash](Scene& _s) {
            flash = _s.CreateObject("Flash")->AddComponent<ParticleSystem>();
            flash->playOnAwake = false;
        };
        b.Start();
        Airplane& enemy = b.SummonIdleEnemy();
        enemy.GetMachineGun()->gunPoints[0].muzzleFlash = flash;
        b.Freeze(b.Plane(), Vector3(0, 100, 0));
        b.Freeze(enemy, Vector3(0, 100, distance));
        b.Seconds(0.5f);
        enemy.distToPlayer = enemy.distToPlayerLerp = distance;  // settled exactly
        enemy.GetMachineGun()->Fire();
        b.Frame();
        EXPECT_EQ(flash->IsPlaying(), distance <= 300.0f) << "a shot " << distance << " units from the player";
    }
}

TEST(FlightContracts, AfterAHitchTheDistanceIsRefreshedEveryTenthOfASecondAgain) {
    TinyBattle b;
    b.Start();
    Airplane& enemy = b.SummonIdleEnemy();
    const Vector3 player(0, 100, 0);
    b.Freeze(b.Plane(), player);
    b.Freeze(enemy, player + Vector3(0, 0, 1000));
    for (int i = 0; i < 3; ++i) {  // three frames of a third of a second each
        Input::BeginFrame(b.input);
        b.engine.RunFrame(1.0 / 3.0);
    }
    // The enemy creeps away a unit a frame; the cached distance follows only at a refresh.
    int refreshes = 0;
    float last = enemy.distToPlayer;
    for (int i = 1; i <= 18; ++i) {
        b.Body(enemy).SetPosition(player + Vector3(0, 0, 1000.0f + static_cast<float>(i)));
        b.Frame();
        refreshes += enemy.distToPlayer != last ? 1 : 0;
        last = enemy.distToPlayer;
    }
    EXPECT_LE(refreshes, 3) << "0.3 s after a hitch should hold about three refreshes, not a burst of catching up";
    EXPECT_GE(refreshes, 2);
}

TEST(FlightContracts, AFallingAircraftWhistlesUntilItReachesTheSea) {
    TinyBattle b;
    b.Start();
    Airplane& enemy = b.SummonIdleEnemy();
    b.Body(enemy).SetPosition(Vector3(0, 60, 3000));
    b.Body(enemy).SetVelocity(Vector3::zero());
    enemy.health = 0.0f;
    b.Seconds(0.5f);
    const AudioSource& whistle = *enemy.GetGraphics()->whistleSound;
    EXPECT_TRUE(whistle.IsPlaying()) << "a dead aircraft still in the air should whistle as it falls";
    for (int i = 0; i < 60 * 10 && !b.Body(enemy).IsKinematic(); ++i) b.Frame();
    ASSERT_TRUE(b.Body(enemy).IsKinematic()) << "the wreck never came down";
    b.Frame();
    EXPECT_FALSE(whistle.IsPlaying()) << "the whistle goes on after the wreck is down in the sea";
}

TEST(MissionContracts, APlayerDownBeforeTheFirstMissionHearsNoCommander) {
    TinyBattle b;
    Resources::SetAssetsRoot(::testing::TempDir() + "velmora_contracts_no_assets");
    b.options.beforeManager = [](Scene& _s) { BuildBattleMissions(_s); };
    b.Start();
    // Down 3 s in: the first check comes 6 or 7 s in, while the results (5 s after) are still to come.
    b.Seconds(3.0f);
    b.Plane().health = 0.0f;
    bool called = false;
    for (int i = 0; i < 270; ++i) {  // 4.5 s
        b.Frame();
        ASSERT_NE(RadioCalls::Instance, nullptr) << "the battle ended before its first check";
        called = called || !RadioCalls::Instance->radioCallQueues.empty();
    }
    EXPECT_FALSE(Log::Contains("[Mission] introducing commander..")) << "a mission began after the player was down";
    EXPECT_FALSE(called) << "the radio was given a call after the player was down";
    Resources::SetAssetsRoot("");
}

// The aircraft, their pilots, guns, bullets and the warships, flown in a small
// battle with scripted input.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/game_fixture.h"

using namespace gametest;

TEST(GameFlight, HeightKeepingIsStrongerOnlyInsideTheCloudBand) {
    struct Case {
        float height;
        float accel;
    };
    // The rows with 400 and 600 sit on the band's edges and still get the weak pull of 20, while
    // 400.5 already gets 50, so both limits are exclusive. At 99 the sign turns: the plane is
    // pushed up instead of down.
    const Case cases[] = {{500.0f, -50.0f}, {400.0f, -20.0f}, {600.0f, -20.0f}, {400.5f, -50.0f}, {99.0f, 20.0f}};
    for (const Case& c : cases) {
        TinyBattle b;
        b.options.playerTopSpeed = 100000.0f;  // no speed cap in the way
        b.Start();
        // Height and velocity are put back before each step. Without that the plane would sink a
        // little each time, and a case near an edge, such as 400.5, could slip out of the band
        // before it is measured.
        for (int i = 0; i < 3; ++i) {
            b.Body(b.Plane()).SetPosition(Vector3(0, c.height, 0));
            b.Body(b.Plane()).SetVelocity(Vector3(0, 0, 50));
            b.FrameWithOneStep();
        }
        b.Body(b.Plane()).SetPosition(Vector3(0, c.height, 0));
        b.Body(b.Plane()).SetVelocity(Vector3(0, 0, 50));
        b.FrameWithOneStep();
        // Gravity acts on top of the height keeping, so one step at 500 gives (-50 - 9.81) times
        // the step length, and one at 99 gives (20 - 9.81) times it. The vertical speed was just
        // set to zero, so the reading is this one step alone.
        const float expected = (c.accel - 9.81f) * Time::FixedDeltaTime();
        EXPECT_NEAR(b.Body(b.Plane()).GetVelocity().y, expected, 1e-3f) << "at height " << c.height;
    }
}

TEST(GameFlight, HeadingWrapsToExactlyZeroOrThreeSixty) {
    TinyBattle b;
    b.input.hasAccelerometer = true;
    b.input.acceleration = Vector3(0.5f, 0, -1);
    b.Start();
    b.Pilot().rotateTowards = 359.5f;
    b.Frame();
    EXPECT_EQ(b.Pilot().inputX, 1.0f) << "tilt of 0.5 is full input";
    EXPECT_EQ(b.Pilot().rotateTowards, 0.0f) << "the overshoot past 360 is dropped";
    b.input.acceleration = Vector3(-0.7f, 0, -1);
    // The wrap is not symmetric. Turning right past 360 lands on 0, and turning left past 0 lands
    // on 360. Both are the same direction, but code that compares headings as plain numbers sees
    // two values, hence the exact checks.
    b.Pilot().rotateTowards = 0.5f;
    b.Frame();
    EXPECT_EQ(b.Pilot().rotateTowards, 360.0f);
}

TEST(GameFlight, TapBandsSteerAndTheMiddleFires) {
    TinyBattle b;
    PlayerPrefs::SetInt("CONTROL_TYPE", 2);
    // Auto fire is on in a battle that stores nothing, and a touch then leaves the trigger alone.
    // It has to be off here or the last check, that the middle of the screen fires, could not
    // pass.
    PlayerPrefs::SetInt("AUTO_FIRE_VALUE", 0);
    b.Start();
    // The input moves by 2.5 a second, which is about 0.0417 in one frame of 1/60 s. The left
    // touch takes it from 0 to -0.0417, and the later touch on the right brings it back by the
    // same step to 0.
    const float step = 2.5f / 60.0f;
    b.input.touches = {TouchAt(100.0f)};
    b.Frame();
    EXPECT_NEAR(b.Pilot().inputX, -step, 1e-6f);
    b.input.touches = {TouchAt(100.0f), TouchAt(1200.0f)};
    b.Frame();
    EXPECT_NEAR(b.Pilot().inputX, 0.0f, 1e-6f) << "the later touch, on the right, wins";
    EXPECT_LE(b.PlayerGun().isFiring, 0.0f) << "the side bands only steer";
    // Exactly at 0.15 of the width: neither band, no fire.
    b.Pilot().inputX = 0.0f;
    b.input.touches = {TouchAt(0.15f * 1280.0f)};
    b.Frame();
    EXPECT_EQ(b.Pilot().inputX, 0.0f);
    EXPECT_LE(b.PlayerGun().isFiring, 0.0f);
    // The middle of a 1280 wide screen is far from the side band's limit at 0.15 * 1280 = 192. The
    // trigger is read through isFiring, a hold time that counts as firing while it is above zero.
    b.input.touches = {TouchAt(640.0f)};
    b.Frame();
    EXPECT_GT(b.PlayerGun().isFiring, 0.0f);
}

TEST(GameFlight, JoystickHalvesInputBelowItsRim) {
    TinyBattle b;
    PlayerPrefs::SetInt("CONTROL_TYPE", 0);
    b.Start();
    EXPECT_TRUE(GameHUD::Instance->joystick->IsActiveSelf());
    // Below the rim the stick's value is halved, so 0.98 gives 0.49, while 0.99 passes unchanged.
    // The jump is intended by these checks, and the full left value of -1 shows that the size of
    // the deflection decides, not its sign.
    Input::SetVirtualAxis("Horizontal", 0.98f);
    b.Frame();
    EXPECT_FLOAT_EQ(b.Pilot().inputX, 0.49f);
    Input::SetVirtualAxis("Horizontal", 0.99f);
    b.Frame();
    EXPECT_FLOAT_EQ(b.Pilot().inputX, 0.99f);
    Input::SetVirtualAxis("Horizontal", -1.0f);
    b.Frame();
    EXPECT_FLOAT_EQ(b.Pilot().inputX, -1.0f);
}

TEST(GameFlight, UnknownControlTypeHidesTheStickKeepsInputAndNeverFires) {
    TinyBattle b;
    PlayerPrefs::SetInt("CONTROL_TYPE", 3);
    PlayerPrefs::SetInt("AUTO_FIRE_VALUE", 0);
    b.Start();
    EXPECT_FALSE(GameHUD::Instance->joystick->IsActiveSelf());
    // The value is planted by hand so that a pilot who resets or eases the input in any of the
    // five frames is caught. A held pointer and a touch are both present, and neither may steer or
    // fire under this control type.
    b.Pilot().inputX = 0.3f;
    b.input.pointerHeld = true;
    b.input.touches = {TouchAt(1000.0f)};
    b.Frames(5);
    EXPECT_EQ(b.Pilot().inputX, 0.3f);
    EXPECT_LE(b.PlayerGun().isFiring, 0.0f);
}

TEST(GameFlight, AutoFireLeavesTheTriggerToTheHud) {
    TinyBattle b;
    b.Start();
    ASSERT_TRUE(b.Pilot().HasAutoFire());
    b.input.pointerHeld = true;
    b.Frames(5);
    EXPECT_LE(b.PlayerGun().isFiring, 0.0f);
}

TEST(GameFlight, CinematicCameraBlocksSteering) {
    TinyBattle b;
    b.input.hasAccelerometer = true;
    b.input.acceleration = Vector3(0.5f, 0, -1);
    b.Start();
    // A tilt of 0.5 is full input, as the heading test shows, so the heading would turn during
    // these ten frames if the cinematic camera did not hold it. The heading is read after the
    // switch to compare like with like.
    CameraControl::Instance->SetCinematic(true);
    const float heading = b.Pilot().rotateTowards;
    b.Frames(10);
    EXPECT_EQ(b.Pilot().rotateTowards, heading);
}

TEST(GameFlight, FourSecondsOfFireLockTheGunForFourMore) {
    TinyBattle b;
    b.Start();
    AirplaneMachineGun& gun = b.PlayerGun();
    int frames = 0;
    // The cap of 400 frames, about 6.7 s, ends the loop when the gun never locks, and the check
    // below then fails instead of the test hanging. Four seconds are 240 frames, with a tolerance
    // of three.
    while (gun.GetOverHeatTimeout() <= 0.0f && frames < 400) {
        gun.Fire();
        b.Frame();
        ++frames;
    }
    EXPECT_NEAR(frames / 60.0f, 4.0f, 0.05f) << "locks after four seconds of unbroken fire";
    const float hold = gun.isFiring;
    gun.Fire();
    EXPECT_EQ(gun.isFiring, hold) << "a locked gun refuses the trigger";
    // The two waits bracket the lock: after 3.9 s it must still hold, and after 4.3 s in total it
    // must be gone. A Fire call then sets the full hold time again.
    b.Seconds(3.9f);
    EXPECT_GT(gun.GetOverHeatTimeout(), 0.0f);
    b.Seconds(0.4f);
    EXPECT_LE(gun.GetOverHeatTimeout(), 0.0f);
    gun.Fire();
    EXPECT_EQ(gun.isFiring, AirplaneMachineGun::HOLD_TIME);
}

TEST(GameFlight, GunWithoutOverheatSoundNeverLocks) {
    TinyBattle b;
    b.Start();
    Airplane& enemy = b.SummonIdleEnemy();
    AirplaneMachineGun& gun = *enemy.GetMachineGun();
    // These 360 frames are six seconds of unbroken fire, well past the four after which the
    // player's gun locks. Both the heat and the timeout must stay at exactly zero, so no heat is
    // gathered at all.
    for (int i = 0; i < 360; ++i) {
        gun.Fire();
        b.Frame();
    }
    EXPECT_EQ(gun.GetOverHeatTimeout(), 0.0f);
    EXPECT_EQ(gun.gunOverheat, 0.0f);
}

TEST(GameFlight, ReleasingTheTriggerPlaysTheTailOnceAndFiringAgainCutsIt) {
    TinyBattle b;
    b.Start();
    AirplaneMachineGun& gun = b.PlayerGun();
    AudioSource& sound = *gun.machineGunSound;
    EXPECT_EQ(sound.GetClip(), nullptr) << "no tail before the first burst";
    for (int i = 0; i < 10; ++i) {
        gun.Fire();
        b.Frame();
    }
    EXPECT_EQ(sound.GetClip(), gun.machineGunClips[0]);
    EXPECT_TRUE(sound.IsPlaying());
    EXPECT_TRUE(sound.GetLoop());
    // No Fire call comes in these eight frames, so the hold time left by the last one runs out
    // within 8/60 = 0.133 s. The looping clip 0 then gives way to clip 1, which is played without
    // looping.
    b.Frames(8);
    EXPECT_EQ(sound.GetClip(), gun.machineGunClips[1]);
    EXPECT_FALSE(sound.GetLoop());
    EXPECT_TRUE(sound.IsPlaying());
    gun.Fire();
    b.Frame();
    EXPECT_EQ(sound.GetClip(), gun.machineGunClips[0]);
    EXPECT_TRUE(sound.GetLoop());
    EXPECT_TRUE(sound.IsPlaying());
}

TEST(GameFlight, BarrelFiresAtOnceThenAtItsRate) {
    TinyBattle b;
    b.Start();
    AirplaneMachineGun& gun = b.PlayerGun();
    const int first = b.Gm().curBullet;
    gun.Fire();
    b.Frame();
    EXPECT_EQ(b.Gm().curBullet, first + 1) << "the first shot of a burst comes at once";
    // With the frame above this makes 60 frames, one second of fire. At three rounds a second they
    // leave at about 0, 1/3 and 2/3 s, and the fourth is not due until the second is over.
    for (int i = 0; i < 59; ++i) {
        gun.Fire();
        b.Frame();
    }
    EXPECT_EQ(b.Gm().curBullet, first + 3) << "three shots a second";
}

// Measured against the target of the last frame: the quarry itself here.
TEST(GameFlight, EnemiesFireOnlyWhenCloseAndNearTheNose) {
    struct Case {
        float distance, offNose;
        bool fires;
    };
    const Case cases[] = {{1999.0f, 20.0f, true}, {2000.0f, 0.0f, false}, {1999.0f, 30.0f, false}};
    for (const Case& c : cases) {
        TinyBattle b;
        b.Start();
        const Vector3 quarry(0, 100, 0);
        b.Freeze(b.Plane(), quarry);
        b.Gm().SummonAirEnemy(1);
        b.Frame();
        Airplane& enemy = b.Enemy(0);
        EnemyPlane& pilot = *enemy.GetComponent<EnemyPlane>();
        // The pilot's state is written after its first frame, so the next frame judges range and
        // angle from these values and not from its own choices. A decision timer above zero keeps
        // the forced attack from being decided anew.
        b.Freeze(enemy, quarry - Vector3(0, 0, c.distance));
        b.Body(enemy).SetRotation(Quaternion::Euler(0, c.offNose, 0));
        pilot.target = quarry;
        pilot.isAttacking = true;
        pilot.decisionTimer = 3.0f;
        pilot.targetLockLerp = 0.0f;
        enemy.GetMachineGun()->isFiring = 0.0f;
        b.Frame();
        EXPECT_EQ(enemy.GetMachineGun()->isFiring > 0.0f, c.fires) << c.distance << " away, " << c.offNose << " off";
        // The aim point lies above the quarry by the range divided by 200: 1999 / 200 = 9.995 and
        // 2000 / 200 = 10. It is updated whether or not the gun fires.
        EXPECT_NEAR(pilot.target.y - quarry.y, c.distance / 200.0f, 1e-3f) << "aim above by 1/200 of the range";
    }
}

TEST(GameFlight, EnemiesGoForALivingEscortDuringItsMission) {
    TinyBattle b;
    b.Start();
    b.Gm().SummonEscortPlane();
    b.Gm().SummonAirEnemy(1);
    b.Frame();
    Airplane& escort = *b.Gm().GetEscortPlane()->GetMyPlane();
    EnemyPlane& pilot = *b.Enemy(0).GetComponent<EnemyPlane>();
    pilot.isAttacking = false;
    // A timer at zero makes the pilot decide in the next frame, and with a living escort in the
    // air that decision is to attack. Once the escort's health is zero, the same pilot turns to
    // the player.
    pilot.decisionTimer = 0.0f;
    b.Frame();
    EXPECT_TRUE(pilot.isAttacking);
    b.Frame();
    EXPECT_LT(Vector3::Distance(pilot.target, escort.GetTransform().GetPosition()), 200.0f);
    escort.health = 0.0f;
    b.Frames(2);
    EXPECT_LT(Vector3::Distance(pilot.target, b.Plane().GetTransform().GetPosition()), 200.0f);
}

namespace {

// Starts an escort mission from inside a frame, as a mission does: enemies first,
// then the escort, both from the idle pools.
class EscortMissionStarter : public Component {
public:
    bool start = false;
    void Update() override {
        if (!start) return;
        // The flag is cleared before summoning, so one request from the test starts one mission,
        // however many frames follow.
        start = false;
        GameManager::Instance->SummonAirEnemy(1);
        GameManager::Instance->SummonEscortPlane();
    }
};

}  // namespace

// The summoned enemies run their first frame before the escort's pilot has run its
// own, yet the escort is already their quarry.
TEST(GameFlight, EnemiesGoForTheEscortFromTheFrameItIsSummoned) {
    TinyBattle b;
    b.options.extra = [](Scene& _s) { _s.CreateObject("Mission")->AddComponent<EscortMissionStarter>(); };
    b.Start();
    EscortAirplane& escortPilot = *b.Gm().GetEscortPlane();
    EXPECT_NE(escortPilot.GetMyPlane(), nullptr) << "the escort's aircraft is known before it flies";
    b.engine.GetScene()->FindComponent<EscortMissionStarter>()->start = true;
    b.Frame();
    const EnemyPlane& pilot = *b.Enemy(0).GetComponent<EnemyPlane>();
    ASSERT_TRUE(pilot.isAttacking);
    const Vector3 escort = escortPilot.GetTransform().GetPosition();
    EXPECT_LT(Vector3::Distance(pilot.target, escort), 200.0f) << "attacks the escort at once";
    EXPECT_LE(std::fabs(pilot.randomTarget.x - escort.x), 2000.0f) << "wanders near the escort later";
    EXPECT_LE(std::fabs(pilot.randomTarget.z - escort.z), 2000.0f);
}

TEST(GameFlight, EscortFliesAtFourFifthsNearbyAndHalfFarAway) {
    struct Case {
        float distance, share;
    };
    // The limit of 2000 belongs to the near side: at 2000 the escort's top speed is 0.8 * 140 =
    // 112, and one unit further it is 0.5 * 140 = 70. Both aircraft share a height, so the
    // distance is simply the x offset.
    for (const Case c : {Case{2000.0f, 0.8f}, Case{2001.0f, 0.5f}}) {
        TinyBattle b;
        b.Start();
        b.Gm().SummonEscortPlane();
        b.Frame();
        Airplane& escort = *b.Gm().GetEscortPlane()->GetMyPlane();
        b.Freeze(b.Plane(), Vector3(0, 100, 0));
        b.Freeze(escort, Vector3(c.distance, 100, 0));
        b.Frame();
        EXPECT_FLOAT_EQ(escort.topSpeed, c.share * 140.0f) << c.distance << " away";
    }
}

TEST(GameFlight, WarshipsJumpOnlyBeyondFourThousand) {
    TinyBattle b;
    b.Start();
    b.Freeze(b.Plane(), Vector3(0, 100, 0));
    Warship& stays = *b.Gm().warshipCache[0];
    Warship& jumps = *b.Gm().warshipCache[1];
    // Only the horizontal distance counts. The plane is at height 100, so the straight line to
    // this ship is about 4001.2, yet the ship must stay. The other one, at 4000.5, is put on a
    // circle of 3000 around the player.
    stays.GetTransform().SetPosition(Vector3(4000, 0, 0));
    jumps.GetTransform().SetPosition(Vector3(0, 0, 4000.5f));
    b.Seconds(0.6f);
    EXPECT_EQ(stays.GetTransform().GetPosition(), Vector3(4000, 0, 0));
    const Vector3 p = jumps.GetTransform().GetPosition();
    EXPECT_NEAR(std::hypot(p.x, p.z), 3000.0f, 0.01f);
    EXPECT_EQ(p.y, 0.0f);
}

TEST(GameFlight, SmokingShipBelowThePlayerDirtiesTheLens) {
    TinyBattle b;
    b.Start();
    b.Freeze(b.Plane(), Vector3(0, 300, 0));
    ParticleSystem& dirt = *CameraControl::Instance->lensDirtParticle;
    Warship& ship = *b.Gm().warshipCache[0];
    ship.smokeParticle->GetGameObject().SetActive(false);
    ship.GetTransform().SetPosition(Vector3(30, 0, 30));
    b.Seconds(0.6f);
    EXPECT_FALSE(dirt.IsPlaying()) << "a ship without smoke leaves the lens clean";
    ship.smokeParticle->GetGameObject().SetActive(true);
    b.Seconds(0.6f);
    EXPECT_TRUE(dirt.IsPlaying());
}

TEST(GameFlight, PlayerTouchingAnythingButABulletLosesAllHealth) {
    TinyBattle b;
    b.options.extra = [](Scene& _s) {
        GameObject* hull = _s.CreateObject("Hull");
        hull->GetTransform().SetPosition(Vector3(0, 100, 80));
        BoxCollider* box = hull->AddComponent<BoxCollider>();
        box->SetTrigger(true);
        box->SetSize(Vector3(60, 60, 4));
    };
    b.Start();
    b.Plane().health = 50.0f;
    b.Seconds(1.0f);
    EXPECT_EQ(b.Plane().health, 0.0f);
}

TEST(GameFlight, PlayersRoundHitsAnEnemyOnceForTwentyFiveAndMarksTheHit) {
    TinyBattle b;
    PlayerPrefs::SetInt("AUTO_FIRE_VALUE", 0);
    b.Start();
    Airplane& enemy = b.SummonIdleEnemy();
    const Vector3 player = b.Plane().GetTransform().GetPosition();
    b.Freeze(enemy, player + Vector3(0, 0, 150));
    // One Fire call holds the trigger for less than the third of a second between two shots, so a
    // single round leaves the gun. It takes 25 from 100, and a round counted twice would leave 50.
    b.PlayerGun().Fire();
    b.Seconds(0.3f);
    EXPECT_EQ(enemy.health, 75.0f);
    EXPECT_GT(GameHUD::Instance->hitMarkTimer, 0.0f);
    EXPECT_EQ(b.Plane().health, 100.0f) << "the player's own rounds never touch the player";
}

TEST(GameFlight, RelaunchedRoundKeepsItsColliderOffForItsGraceTime) {
    TinyBattle b;
    b.Start();
    Bullet& round = *b.Gm().GetBullet();
    round.StartBullet(Vector3(0, 500, 0), Vector3::forward(), Vector3::zero(), 800.0f, false);
    b.Frames(3);
    ASSERT_TRUE(round.bulletCollider->IsEnabled());
    round.StartBullet(Vector3(0, 500, 0), Vector3::forward(), Vector3::zero(), 800.0f, true);
    EXPECT_FALSE(round.bulletCollider->IsEnabled()) << "a round in flight relaunched must not hit at the muzzle";
    EXPECT_EQ(round.GetGameObject().GetLayer(), PLAYER_ROUND_LAYER);
    b.Frame();
    EXPECT_FALSE(round.bulletCollider->IsEnabled());
    b.Frame();
    EXPECT_TRUE(round.bulletCollider->IsEnabled());
    EXPECT_NEAR(round.GetTransform().GetLocalScale().x, (round.lifeTimer + 1.0f) * 2.0f, 1e-5f);
}

TEST(GameFlight, RoundsLeaveBelowTheSeaOnlyAfterAFifthOfAGlance) {
    TinyBattle b;
    b.Start();
    Bullet& round = *b.Gm().GetBullet();
    // From height 5 at 800 a second the round reaches the sea in about 0.006 s. Three frames are
    // 0.05 s and seven are about 0.117 s, on either side of the 0.1 s limit.
    round.StartBullet(Vector3(0, 5, 0), Vector3(0, -1, 0), Vector3::zero(), 800.0f, false);
    b.Frames(3);
    EXPECT_TRUE(round.GetGameObject().IsActiveSelf()) << "below the sea within 0.1 s keeps flying";
    b.Frames(4);
    EXPECT_FALSE(round.GetGameObject().IsActiveSelf());
}

TEST(GameFlight, DamageIsClampedAndThePlayersHitsSoundAndDirtyTheLens) {
    TinyBattle b;
    b.Start();
    Airplane& plane = b.Plane();
    plane.ApplyDamage(30);
    EXPECT_EQ(plane.health, 70.0f);
    // Negative damage heals, and the result is held between 0 and 100: 70 + 50 stops at 100. At
    // the other end 500 stops at 0, and a further hit leaves it there.
    plane.ApplyDamage(-50);
    EXPECT_EQ(plane.health, 100.0f);
    EXPECT_TRUE(b.Gm().localBattleSound->IsPlaying());
    EXPECT_NEAR(b.Gm().localBattleSound->GetTime(), 0.15f, 1e-4f) << "the first 0.15 s are skipped";
    EXPECT_TRUE(CameraControl::Instance->lensDirtParticle->IsPlaying());
    plane.ApplyDamage(500);
    EXPECT_EQ(plane.health, 0.0f);
    plane.ApplyDamage(25);
    EXPECT_EQ(plane.health, 0.0f);
}

TEST(GameFlight, DeathStartsTheDeathShotOnceAndHidesTheSecondChild) {
    TinyBattle b;
    b.Start();
    b.Plane().ApplyDamage(999);
    b.Frame();
    EXPECT_TRUE(b.Pilot().isDead);
    EXPECT_TRUE(CameraControl::Instance->IsCinematic());
    EXPECT_FALSE(b.Pilot().GetTransform().GetChild(1)->GetGameObject().IsActiveSelf());
    const Camera& cam = *CameraControl::Instance->cam;
    EXPECT_GT(cam.GetFieldOfView(), 10.0f);
    b.Seconds(2.0f);
    // The field of view reaches 10 + 3 * 2.017, about 16.05, with the extra 1/60 s for the frame
    // that noticed the death. A shot restarted in each frame would stay close to 10.
    EXPECT_NEAR(cam.GetFieldOfView(), 10.0f + 3.0f * (2.0f + 1.0f / 60.0f), 0.1f) << "one shot, widening at 3/s";
}

TEST(GameFlight, AllMatchingModelTemplatesAreClonedAndTheLastIsKept) {
    TinyBattle b;
    b.options.extra = [](Scene& _s) {
        GameObject* late = MakeModel(_s, "Model_Mitsubishi_A6M_Zero_Late", true, false);
        // The extra gun point marks this model, so the check for two points tells which of the two
        // clones the aircraft took its gun from. The template goes to the end of the manager's
        // list, which makes it the last match.
        late->GetComponent<AirplaneMachineGun>()->gunPoints.push_back({});
        _s.FindComponent<GameManager>()->airplaneTemplates.push_back(late);
    };
    b.Start();
    Airplane& plane = b.Plane();
    EXPECT_EQ(plane.graphicsParent->GetChildCount(), 2);
    ASSERT_NE(plane.GetMachineGun(), nullptr);
    EXPECT_EQ(plane.GetMachineGun()->gunPoints.size(), 2u);
    EXPECT_EQ(&plane.GetGraphics()->GetTransform(), plane.graphicsParent->GetChild(1));
}

TEST(GameFlight, SetupAtThePlayersPositionGivesNoVelocity) {
    TinyBattle b;
    b.Start();
    b.Gm().SummonAirEnemy(1);
    b.Frame();
    Airplane& enemy = b.Enemy(0);
    b.Body(enemy).SetPosition(b.Plane().GetTransform().GetPosition());
    // Two aircraft in one spot have no direction between them. The velocity must come out as
    // exactly zero and not as NaN, which would also fail this comparison.
    enemy.SetupPlane();
    EXPECT_EQ(b.Body(enemy).GetVelocity(), Vector3::zero());
    EXPECT_EQ(enemy.health, 100.0f);
}

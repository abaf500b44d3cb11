// The battle's rules at the places where a slip is felt at once: a round does
// its own damage and nothing more, and the joystick scheme keeps the fire side
// of the screen on the right.
#include <gtest/gtest.h>

#include "tests/game_fixture.h"

using namespace gametest;

namespace {

// An enemy's round launched straight at the player's aircraft from `_range` ahead.
void ShootAtThePlayer(TinyBattle& _b, float _range) {
    const Vector3 player = _b.Plane().GetTransform().GetPosition();
    _b.Gm().GetBullet()->StartBullet(player + Vector3(0, 0, _range), Vector3(0, 0, -1), Vector3::zero(), 800.0f, false);
}

Touch TouchAt(float _x) {
    Touch t;
    t.position = Vector2(_x, 300.0f);
    t.phase = TouchPhase::Stationary;
    return t;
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
    b.Gm().SummonAirEnemy(1);
    b.Frame();
    Airplane& enemy = b.Enemy(0);
    enemy.GetComponent<EnemyPlane>()->SetEnabled(false);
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

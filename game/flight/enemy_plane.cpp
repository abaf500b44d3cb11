/*
 * Flies one enemy in two halves: Update picks the quarry, the mood and the aim point and may hold
 * the trigger, while FixedUpdate turns the result into thrust and rotation. The halves meet in
 * targetDir and targetLockLerp, both written by Measure. Measure runs before the new aim point is
 * chosen, so steering follows the target of the previous frame. Without a quarry Update stops
 * early and the last direction keeps being flown.
 */
#include "game/flight/enemy_plane.h"

#include "engine/core/random.h"
#include "engine/scene/time.h"
#include "game/core/game_manager.h"
#include "game/core/game_utility.h"
#include "game/flight/airplane.h"
#include "game/flight/airplane_machine_gun.h"
#include "game/flight/escort_airplane.h"
#include "game/flight/player.h"

using engine::Quaternion;
using engine::Vector3;

Airplane* EnemyPlane::GetMyPlane() const { return myPlane.Get(); }

void EnemyPlane::Start() {
    myPlane = GetComponent<Airplane>();
    targetPlayer = Player::Instance;
}

void EnemyPlane::Update() {
    if (!myPlane || myPlane->health <= 0.0f) return;
    const Airplane* quarry = ChooseQuarry();
    if (!quarry) return;
    const float dt = engine::Time::DeltaTime();
    Decide(dt, *quarry);
    Measure(dt);
    if (isAttacking) Attack(*quarry);
    else target = randomTarget;
}

// The escort draws every enemy while its mission runs and it is still alive.
Airplane* EnemyPlane::ChooseQuarry() const {
    Airplane* quarry = targetPlayer ? targetPlayer->GetMyPlane() : nullptr;
    const GameManager* gm = GameManager::Instance;
    if (gm && gm->GetEscortCountDown() > 0.0f && gm->GetEscortPlane()) {
        Airplane* escort = gm->GetEscortPlane()->GetMyPlane();
        if (escort && escort->health > 0.0f) quarry = escort;
    }
    return quarry;
}

void EnemyPlane::Decide(float _dt, const Airplane& _quarry) {
    decisionTimer -= _dt;
    if (decisionTimer >= 0.0f) return;
    // Both fields start at zero, so the first decision is an attack of 3 to 6 s; wandering lasts 1
    // to 4 s. The random point is drawn at the flip and stays put while the quarry moves on.
    isAttacking = !isAttacking;
    decisionTimer = isAttacking ? engine::Random::Range(3.0f, 6.0f) : engine::Random::Range(1.0f, 4.0f);
    randomTarget = _quarry.GetTransform().GetPosition() + GameUtility::GetVector3Jitter(Vector3(2000.0f, 10.0f, 2000.0f));
}

void EnemyPlane::Measure(float _dt) {
    targetDir = target - GetTransform().GetPosition();
    targetDist = targetDir.Magnitude();
    targetDot = Vector3::Dot(GetTransform().Forward(), targetDir.Normalized());
    // Moves by 1 per second: going from 0.25 to 1 takes 0.75 s with the target within about 37
    // degrees of the nose, the angle whose cosine is 0.8.
    targetLockLerp = engine::Mathf::MoveTowards(targetLockLerp, targetDot > LOCK_DOT ? 1.0f : 0.25f, _dt);
}

// Aims just behind the quarry along its drift and a little above it, by 1/200 of the range.
void EnemyPlane::Attack(const Airplane& _quarry) {
    const Vector3 n = GetTransform().TransformDirection(_quarry.relativeVel).Normalized();
    // targetDist is still the distance to the previous aim point; 1000 units lift the new one by
    // 5.
    target = _quarry.GetTransform().GetPosition() - n * _quarry.velocityMag + Vector3::up() * (targetDist / 200.0f);
    AirplaneMachineGun* gun = myPlane->GetMachineGun();
    // Range and angle are those of the aim point, not of the quarry itself; 0.9 is about 26
    // degrees off the nose. A locked gun gets no hold time.
    if (targetDist < FIRE_RANGE && targetDot > FIRE_DOT && gun && gun->overHeatTimeOut <= 0.0f)
        gun->isFiring = AirplaneMachineGun::HOLD_TIME;
}

void EnemyPlane::FixedUpdate() {
    Airplane* plane = myPlane.Get();
    if (!plane) return;
    if (plane->health <= 0.0f) {
        PilotPhysics::DeathSpin(*plane);
        return;
    }
    PilotPhysics::Thrust(*plane, THRUST);
    // targetDir is zero until the first Measure, and a zero vector gives no direction to look
    // along.
    if (targetDir != Vector3::zero())
        PilotPhysics::TurnTowards(*plane, Quaternion::LookRotation(targetDir, Vector3::up()),
                                  targetLockLerp * engine::Time::FixedDeltaTime());
    const float reference = Player::Instance ? Player::Instance->GetTransform().GetPosition().y : 0.0f;
    PilotPhysics::KeepHeight(*plane, reference, HEIGHT_ACCEL);
    PilotPhysics::CapSpeed(*plane);
}

// EnemyPlane: the pilot of every pooled enemy fighter.
//
// Alternates on a random timer between wandering towards a point near its
// quarry and attacking: steering for a point just behind and above the quarry,
// firing when it is close and near the nose. The quarry is the player's
// aircraft, or the escort while an escort mission runs and the escort lives.
// Each physics step it flies by the shared pilot rules (PilotPhysics) with half
// thrust, a turn rate that quadruples near the nose and the player's height as
// its reference. Keeps its mood and timer while it waits in the pool.
#pragma once

#include "engine/core/math.h"
#include "engine/scene/object.h"

class Airplane;
class Player;

class EnemyPlane : public engine::Component {
public:
    static constexpr float FIRE_RANGE = 2000.0f;
    static constexpr float FIRE_DOT = 0.9f;
    static constexpr float LOCK_DOT = 0.8f;
    static constexpr float THRUST = 0.5f;
    static constexpr float HEIGHT_ACCEL = 20.0f;

    engine::Ref<Airplane> myPlane;
    bool isAttacking = false;
    float decisionTimer = 0.0f;
    engine::Ref<Player> targetPlayer;
    engine::Vector3 target;
    engine::Vector3 targetDir;
    float targetDist = 0.0f;
    float targetDot = 0.0f;
    float targetLockLerp = 0.0f;
    engine::Vector3 randomTarget;

    Airplane* GetMyPlane() const;

    void Start() override;
    void Update() override;
    void FixedUpdate() override;

private:
    Airplane* ChooseQuarry() const;
    void Decide(float _dt, const Airplane& _quarry);
    void Measure(float _dt);
    void Attack(const Airplane& _quarry);
};

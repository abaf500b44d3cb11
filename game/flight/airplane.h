// Airplane: the body every aircraft of the battle shares (the player's fighter,
// the pooled enemy fighters, the escorted transport).
//
// Owns the aircraft's health, its cloned model (gun and visuals) and the values
// cached each frame for everybody else: velocity in world and own axes and the
// smoothed distance to the player. It takes damage, sinks below height -1 and
// deactivates itself 10 s after it has died down on the sea. It does not fly:
// the pilot on the same object pushes the rigid body each physics step, using
// the shared rules in PilotPhysics. The aircraft's object must be a root object:
// guns, visuals and bullets find it through the root of their hierarchy.
#pragma once

#include "engine/core/math.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/object.h"
#include "game/flight/aircraft_type.h"

class AirplaneMachineGun;
class AirplaneGraphics;

class Airplane : public engine::Component {
public:
    static constexpr float SLOW_UPDATE_PERIOD = 0.1f;
    static constexpr float SINK_HEIGHT = -1.0f;
    static constexpr float REMOVE_AFTER = 10.0f;
    static constexpr float MAX_HEALTH = 100.0f;
    static constexpr int CRASH_DAMAGE = 999;

    AircraftType airplaneType = AircraftType::Mitsubishi_A6M_Zero;
    bool isLocalPlayer = false;
    float topSpeed = 200.0f;
    // Full from the start: a pilot created before its body may run its first frame
    // before the body's own set-up.
    float health = MAX_HEALTH;
    float deathTimer = 0.0f;
    engine::Ref<engine::Rigidbody> myRigidbody;
    engine::Ref<AirplaneMachineGun> machineGun;
    engine::Ref<::AirplaneGraphics> AirplaneGraphics;
    engine::Ref<engine::Transform> graphicsParent;
    engine::Vector3 relativeVel;
    engine::Vector3 velocity;
    float velocityMag = 0.0f;
    engine::Vector3 dirToPlayer;
    float distToPlayer = 0.0f;
    float distToPlayerLerp = 0.0f;
    float slowUpdateTimer = 0.0f;

    float Health() const { return health; }
    void SetHealth(float _health) { health = _health; }
    engine::Rigidbody* GetRigidbody() const { return myRigidbody.Get(); }
    AirplaneMachineGun* GetMachineGun() const;
    ::AirplaneGraphics* GetGraphics() const;
    engine::Vector3 GetRelativeVel() const { return relativeVel; }
    engine::Vector3 GetVelocity() const { return velocity; }
    float GetVelMagitude() const { return velocityMag; }
    float GetDistToPlayer() const { return distToPlayerLerp; }

    // Builds the model on the first call, then resets health and motion.
    void SetupPlane();
    void ApplyDamage(int _dmg);
    // Out of play: deactivated, which returns a pooled enemy to its pool.
    void DestroyMe();

    void Start() override;
    void Update() override;
    void OnCollisionEnter(const engine::Collision& _collision) override;

private:
    void BuildModel();
    void InitializePlane();
    void SlowUpdate();
    void Sink();
    void RunDeathTimer(float _dt);
};

// The physics-step rules all three pilots share, written once.
namespace PilotPhysics {
// At no health: a torque about the own forward axis, its sense taken from the cached velocity.
void DeathSpin(Airplane& _plane);
// Forward thrust of `_k` x topSpeed, as an acceleration.
void Thrust(Airplane& _plane, float _k);
// Blends the body's rotation towards `_target` by `_t` (clamped to [0, 1]).
void TurnTowards(Airplane& _plane, engine::Quaternion _target, float _t);
// Up acceleration of -`_accel` at or above `_referenceHeight`, +`_accel` below it.
void KeepHeight(Airplane& _plane, float _referenceHeight, float _accel);
// Velocity cut back to topSpeed when it is longer.
void CapSpeed(Airplane& _plane);
}  // namespace PilotPhysics

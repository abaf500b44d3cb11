/*
 * Carries an aircraft through one life: set-up, flight, death and removal. SetupPlane builds the
 * model, then resets health and motion; Update refreshes the cached velocities and player distance
 * before it tests for sinking and death. Damage only changes health, and removal follows later
 * from Update, once the wreck is in the sea. A kinematic body marks an aircraft that has sunk, so
 * the flag must be cleared before it flies again. The PilotPhysics functions act on the same body
 * and do nothing without one.
 */
#include "game/flight/airplane.h"

#include <cstring>

#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/scene/scene.h"
#include "engine/scene/time.h"
#include "game/core/game_manager.h"
#include "game/flight/airplane_graphics.h"
#include "game/flight/airplane_machine_gun.h"
#include "game/flight/player.h"
#include "game/view/camera_control.h"

using engine::Quaternion;
using engine::Vector3;

void Airplane::Start() { SetupPlane(); }

AirplaneMachineGun* Airplane::GetMachineGun() const { return machineGun.Get(); }

::AirplaneGraphics* Airplane::GetGraphics() const { return AirplaneGraphics.Get(); }

void Airplane::SetupPlane() {
    // An unset body reference marks the first call; later calls keep the cloned model and go
    // straight to the reset.
    if (!myRigidbody) {
        myRigidbody = GetComponent<engine::Rigidbody>();
        BuildModel();
    }
    InitializePlane();
}

// Every template whose name holds this type's member name is cloned; the last
// clone's gun and visuals are the ones kept.
void Airplane::BuildModel() {
    GameManager* gm = GameManager::Instance;
    engine::Transform* parent = graphicsParent.Get();
    if (!gm || !parent) return;
    const char* typeName = AircraftTypeName(airplaneType);
    for (const engine::Ref<engine::GameObject>& ref : gm->airplaneTemplates) {
        const engine::GameObject* model = ref.Get();
        if (!model || model->GetName().find(typeName) == std::string::npos) continue;
        engine::GameObject* clone = GetGameObject().GetScene().Instantiate(*model, parent);
        AirplaneGraphics = clone->GetComponent<::AirplaneGraphics>();
        machineGun = clone->GetComponent<AirplaneMachineGun>();
    }
}

void Airplane::InitializePlane() {
    health = MAX_HEALTH;
    deathTimer = 0.0f;
    engine::Rigidbody* body = myRigidbody.Get();
    if (!body) return;
    body->SetKinematic(false);
    body->SetAngularVelocity(Vector3::zero());
    body->SetMaxAngularVelocity(7.0f);
    Vector3 direction = Vector3::forward();
    // Enemies start out flying at the player, or at the world origin when there is none; the
    // player and the transport start along world forward.
    if (!isLocalPlayer && airplaneType != AircraftType::Nakajima_L2D) {
        const Vector3 playerPos = Player::Instance ? Player::Instance->GetTransform().GetPosition() : Vector3::zero();
        direction = (playerPos - GetTransform().GetPosition()).Normalized();
    }
    body->SetVelocity(direction * topSpeed);
    body->MoveRotation(Quaternion::LookRotation(direction, Vector3::up()));
}

void Airplane::Update() {
    const float dt = engine::Time::DeltaTime();
    engine::Rigidbody* body = myRigidbody.Get();
    if (body) {
        velocity = body->GetVelocity();
        relativeVel = GetTransform().InverseTransformDirection(velocity);
        velocityMag = velocity.Magnitude();
    }
    slowUpdateTimer -= dt;
    if (slowUpdateTimer < 0.0f) {
        // Set to the full period, not added to, so a long frame causes one slow update and no
        // catching up.
        slowUpdateTimer = SLOW_UPDATE_PERIOD;
        SlowUpdate();
    }
    // At a frame of 0.02 s the share is 0.2, so a gap of 1000 shrinks to 800; the clamp stops
    // frames longer than 0.1 s from overshooting. The smoothed value starts at 0, so a distant
    // aircraft counts as near for its first frames.
    distToPlayerLerp += (distToPlayer - distToPlayerLerp) * engine::Mathf::Clamp01(10.0f * dt);
    // Sink makes the body kinematic, so this test keeps it from running again on the next frame.
    if (GetTransform().GetPosition().y < SINK_HEIGHT && body && !body->IsKinematic()) Sink();
    RunDeathTimer(dt);
}

void Airplane::SlowUpdate() {
    if (!Player::Instance) return;
    dirToPlayer = Player::Instance->GetTransform().GetPosition() - GetTransform().GetPosition();
    distToPlayer = dirToPlayer.Magnitude();
}

// Down in the sea: the body stops where it is and throws one splash.
void Airplane::Sink() {
    myRigidbody->SetKinematic(true);
    // An aircraft that flew into the sea undamaged must also count as dead, or its removal timer
    // would never start.
    health = 0.0f;
    GameManager* gm = GameManager::Instance;
    const engine::GameObject* splash = gm ? gm->waterSplashMedTemplate.Get() : nullptr;
    if (!splash) return;
    const Vector3 p = GetTransform().GetPosition();
    GetGameObject().GetScene().Instantiate(*splash, Vector3(p.x, 0.5f, p.z),
                                           Quaternion::Euler(-90.0f, 0.0f, 0.0f));
}

// Counts only while dead at or below the sea surface: a falling aircraft is never removed.
void Airplane::RunDeathTimer(float _dt) {
    if (health <= 0.0f && GetTransform().GetPosition().y <= 0.0f) deathTimer += _dt;
    if (deathTimer <= REMOVE_AFTER) return;
    deathTimer = 0.0f;
    DestroyMe();
    // The kill is counted here at removal, not when health reaches 0.
    if (!isLocalPlayer && airplaneType != AircraftType::Nakajima_L2D && GameManager::Instance)
        GameManager::Instance->AddKillCount();
}

void Airplane::ApplyDamage(int _dmg) {
    // CRASH_DAMAGE takes 100 to 0, not to -899; a negative amount heals no further than
    // MAX_HEALTH.
    health = engine::Mathf::Clamp(health - static_cast<float>(_dmg), 0.0f, MAX_HEALTH);
    if (!isLocalPlayer) return;
    if (GameManager::Instance) GameManager::Instance->SoundBulletImpact();
    if (CameraControl::Instance) CameraControl::Instance->PutDirtOnLens();
}

void Airplane::DestroyMe() {
    if (myRigidbody) myRigidbody->SetKinematic(false);
    GetGameObject().SetActive(false);
}

void Airplane::OnCollisionEnter(const engine::Collision& _collision) {
    if (!isLocalPlayer) return;
    // Bullets are left out, since touching one would otherwise cost the full crash damage.
    if (_collision.collider && _collision.collider->GetGameObject().CompareTag("Bullet")) return;
    ApplyDamage(CRASH_DAMAGE);
}

namespace PilotPhysics {

void DeathSpin(Airplane& _plane) {
    engine::Rigidbody* rb = _plane.GetRigidbody();
    if (!rb) return;
    // Scaled by mass because Force mode divides by the body's inertia; a mass of 5 gives 100 or
    // -100. The sign follows the world x velocity, and exactly 0 turns the negative way.
    const float torque = (_plane.velocity.x > 0.0f ? 20.0f : -20.0f) * rb->GetMass();
    rb->AddRelativeTorque(Vector3(0.0f, 0.0f, torque), engine::ForceMode::Force);
}

void Thrust(Airplane& _plane, float _k) {
    if (engine::Rigidbody* rb = _plane.GetRigidbody())
        rb->AddRelativeForce(Vector3(0.0f, 0.0f, _plane.topSpeed * _k), engine::ForceMode::Acceleration);
}

void TurnTowards(Airplane& _plane, Quaternion _target, float _t) {
    engine::Rigidbody* rb = _plane.GetRigidbody();
    if (rb) rb->SetRotation(Quaternion::Lerp(rb->GetRotation(), _target, _t));
}

void KeepHeight(Airplane& _plane, float _referenceHeight, float _accel) {
    engine::Rigidbody* rb = _plane.GetRigidbody();
    if (!rb) return;
    const float above = _plane.GetTransform().GetPosition().y - _referenceHeight;
    // There is no dead band: with a reference of 100 and _accel 5, height 100 gets -5 and height
    // 99 gets +5.
    rb->AddForce(Vector3(0.0f, above >= 0.0f ? -_accel : _accel, 0.0f), engine::ForceMode::Acceleration);
}

void CapSpeed(Airplane& _plane) {
    engine::Rigidbody* rb = _plane.GetRigidbody();
    if (!rb) return;
    const Vector3 v = rb->GetVelocity();
    if (v.Magnitude() > _plane.topSpeed) rb->SetVelocity(v.Normalized() * _plane.topSpeed);
}

}  // namespace PilotPhysics

/*
 * Collects what the game asks of a body until the physics world's next step, and keeps the body
 * registered with that world. Continuous pushes add up in acceleration fields, impulses change the
 * velocities at once, and the pose is never integrated here. Each lifecycle method does nothing
 * when there is no current world.
 */
#include "engine/physics/rigidbody.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/time.h"

namespace engine {

// Copies settings and velocities only. Accumulated accelerations, pending moves, the inertia
// radius and slot_ keep their defaults, so a copy starts unregistered and does not claim the
// original's place in the world.
Rigidbody::Rigidbody(const Rigidbody& _other)
    : Component(_other),
      mass_(_other.mass_),
      drag_(_other.drag_),
      angularDrag_(_other.angularDrag_),
      useGravity_(_other.useGravity_),
      isKinematic_(_other.isKinematic_),
      detectCollisions_(_other.detectCollisions_),
      maxAngularVelocity_(_other.maxAngularVelocity_),
      velocity_(_other.velocity_),
      angularVelocity_(_other.angularVelocity_) {}

void Rigidbody::SetMass(float _mass) {
    // The negated comparison also refuses NaN; infinity passes it and is caught by isfinite.
    if (!(_mass > 0.0f) || !std::isfinite(_mass)) {
        Log::Info("Physics", "mass must be above 0; keeping " + std::to_string(mass_));
        return;
    }
    mass_ = _mass;
}

void Rigidbody::AddForce(Vector3 _force, ForceMode _mode) {
    switch (_mode) {
    case ForceMode::Force: linearAccel_ += _force / mass_; break;
    case ForceMode::Acceleration: linearAccel_ += _force; break;
    case ForceMode::Impulse: velocity_ += _force / mass_; break;
    case ForceMode::VelocityChange: velocity_ += _force; break;
    }
}

void Rigidbody::AddRelativeForce(Vector3 _force, ForceMode _mode) {
    AddForce(GetTransform().TransformDirection(_force), _mode);
}

void Rigidbody::ApplyAngular(Vector3 _torque, ForceMode _mode) {
    switch (_mode) {
    // With mass 1 and radius 0.5 the inertia is 0.4 * 1 * 0.25 = 0.1, so a torque of 1 adds 10.
    case ForceMode::Force: angularAccel_ += _torque / GetInertia(); break;
    case ForceMode::Acceleration: angularAccel_ += _torque; break;
    case ForceMode::Impulse: angularVelocity_ += _torque / GetInertia(); break;
    case ForceMode::VelocityChange: angularVelocity_ += _torque; break;
    }
}

void Rigidbody::AddTorque(Vector3 _torque, ForceMode _mode) { ApplyAngular(_torque, _mode); }

void Rigidbody::AddRelativeTorque(Vector3 _torque, ForceMode _mode) {
    ApplyAngular(GetTransform().TransformDirection(_torque), _mode);
}

void Rigidbody::MovePosition(Vector3 _p) {
    // A negative slot_ means unregistered: no step would consume a pending move, so the pose is
    // set directly.
    if (slot_ < 0) {
        SetPosition(_p);
        return;
    }
    hasMovePosition_ = true;
    movePosition_ = _p;
}

void Rigidbody::MoveRotation(Quaternion _q) {
    if (slot_ < 0) {
        SetRotation(_q);
        return;
    }
    hasMoveRotation_ = true;
    moveRotation_ = _q;
}

// Counted while in the scene, so the world has room for it before it first enables.
void Rigidbody::ReserveForPlay() {
    if (PhysicsWorld* w = PhysicsWorld::Current()) w->ExpectBodies(1);
}

Rigidbody::~Rigidbody() {
    // Gives back only a reservation that was made, which keeps the world's count balanced.
    if (PhysicsWorld* w = PhysicsWorld::Current(); w && IsReservedForPlay()) w->ExpectBodies(-1);
}

void Rigidbody::OnEnable() {
    if (PhysicsWorld* w = PhysicsWorld::Current()) w->AddBody(this);
}

void Rigidbody::OnDisable() {
    if (PhysicsWorld* w = PhysicsWorld::Current()) w->RemoveBody(this, false);
}

void Rigidbody::OnDestroy() {
    if (PhysicsWorld* w = PhysicsWorld::Current()) w->RemoveBody(this, true);
}

}  // namespace engine

// A rigid body: the component that lets the physics world move its object.
//
// The body sits on the root object of what it moves (an aircraft, a bullet);
// colliders on that object and on its children belong to it. Its pose is its
// transform's: setting the position or rotation (here or on the transform) is a
// teleport, never a sweep from the old place. Velocities are in world axes,
// angular velocity in radians per second.
// Per physics step of dt: forces and gravity are applied, then drag, which
// scales the velocity by 1 / (1 + drag * dt) (angular drag likewise), then the
// angular speed is clamped to the maximum, then the pose is integrated
// (semi-implicit Euler) and swept against the colliders in its way.
// Force modes: Force and Impulse are divided by the mass, Acceleration and
// VelocityChange are not; Force and Acceleration act over the next step,
// Impulse and VelocityChange change the velocity at once. Torques use the
// inertia of a solid sphere of the body's mass that reaches the farthest point
// of its colliders (radius 0.5 before any collider has been seen).
// A kinematic body is moved only by SetPosition / MovePosition and their
// rotation counterparts; it pushes dynamic bodies and reports contacts.
// Settings and velocities survive deactivation: the pools set them on an
// inactive body before activating it.
#pragma once

#include "engine/core/math.h"
#include "engine/scene/object.h"

namespace engine {

enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

class Rigidbody : public Component {
public:
    Rigidbody() = default;
    Rigidbody(const Rigidbody& _other);
    ~Rigidbody() override;

    float GetMass() const { return mass_; }
    // A mass that is not above 0 is refused with one log line.
    void SetMass(float _mass);
    float GetDrag() const { return drag_; }
    void SetDrag(float _drag) { drag_ = _drag > 0.0f ? _drag : 0.0f; }
    float GetAngularDrag() const { return angularDrag_; }
    void SetAngularDrag(float _drag) { angularDrag_ = _drag > 0.0f ? _drag : 0.0f; }
    bool GetUseGravity() const { return useGravity_; }
    void SetUseGravity(bool _use) { useGravity_ = _use; }
    bool IsKinematic() const { return isKinematic_; }
    void SetKinematic(bool _kinematic) { isKinematic_ = _kinematic; }
    bool GetDetectCollisions() const { return detectCollisions_; }
    void SetDetectCollisions(bool _detect) { detectCollisions_ = _detect; }
    float GetMaxAngularVelocity() const { return maxAngularVelocity_; }
    void SetMaxAngularVelocity(float _max) { maxAngularVelocity_ = _max > 0.0f ? _max : 0.0f; }

    Vector3 GetVelocity() const { return velocity_; }
    void SetVelocity(Vector3 _v) { velocity_ = _v; }
    Vector3 GetAngularVelocity() const { return angularVelocity_; }
    void SetAngularVelocity(Vector3 _w) { angularVelocity_ = _w; }

    void AddForce(Vector3 _force, ForceMode _mode = ForceMode::Force);
    void AddRelativeForce(Vector3 _force, ForceMode _mode = ForceMode::Force);
    void AddTorque(Vector3 _torque, ForceMode _mode = ForceMode::Force);
    void AddRelativeTorque(Vector3 _torque, ForceMode _mode = ForceMode::Force);

    Vector3 GetPosition() const { return GetTransform().GetPosition(); }
    Quaternion GetRotation() const { return GetTransform().GetRotation(); }
    // Teleports: the next step starts from here.
    void SetPosition(Vector3 _p) { GetTransform().SetPosition(_p); }
    void SetRotation(Quaternion _q) { GetTransform().SetRotation(_q); }
    // Swept moves: the next step ends here (on an inactive body, the same as Set).
    void MovePosition(Vector3 _p);
    void MoveRotation(Quaternion _q);

    // Solid-sphere moment of inertia used for torques.
    float GetInertia() const { return 0.4f * mass_ * inertiaRadius_ * inertiaRadius_; }

    void ReserveForPlay() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class PhysicsWorld;
    void ApplyAngular(Vector3 _torque, ForceMode _mode);

    float mass_ = 1.0f;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    bool useGravity_ = true;
    bool isKinematic_ = false;
    bool detectCollisions_ = true;
    float maxAngularVelocity_ = 7.0f;
    Vector3 velocity_;
    Vector3 angularVelocity_;

    // Runtime state, owned by the physics world.
    Vector3 linearAccel_;    // accumulated for the next step
    Vector3 angularAccel_;
    bool hasMovePosition_ = false;
    bool hasMoveRotation_ = false;
    Vector3 movePosition_;
    Quaternion moveRotation_;
    float inertiaRadius_ = 0.5f;
    bool inertiaMeasured_ = false;
    int slot_ = -1;  // index in the world's body list while registered
};

}  // namespace engine

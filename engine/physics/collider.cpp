/*
 * Ties colliders to the physics world and turns their local sizes into world shapes. Enabling
 * registers a collider, disabling or destroying removes it, and each step is skipped when there is
 * no current world. ComputeWorldShape passes the transform's present pose to the subclass's
 * MakeWorldShape, which works for whatever pose it is given.
 */
#include "engine/physics/collider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace engine {

namespace {

Vector3 Abs(Vector3 _v) { return {std::fabs(_v.x), std::fabs(_v.y), std::fabs(_v.z)}; }

Vector3 AxisVector(int _axis) {
    if (_axis == 0) return Vector3::right();
    if (_axis == 2) return Vector3::forward();
    return Vector3::up();
}

// The offset `_center` in world space: scaled, turned, moved.
Vector3 WorldCenter(Vector3 _position, Quaternion _rotation, Vector3 _scale, Vector3 _center) {
    // The scale keeps its sign here, so a negative axis mirrors the offset, while the shapes'
    // sizes use absolute values.
    return _position + _rotation * Vector3::Scale(_scale, _center);
}

}  // namespace

Rigidbody* Collider::GetAttachedRigidbody() const {
    // A registered collider has its body cached by the world; otherwise the hierarchy is searched
    // on each call.
    if (slot_ >= 0) return body_;
    return GetGameObject().GetComponentInParent<Rigidbody>();
}

WorldShape Collider::ComputeWorldShape() const {
    const Transform& t = GetTransform();
    return MakeWorldShape(t.GetPosition(), t.GetRotation(), t.GetLossyScale());
}

// Counted while in the scene, so the world has room for it before it first enables.
void Collider::ReserveForPlay() {
    if (PhysicsWorld* w = PhysicsWorld::Current()) w->ExpectColliders(1);
}

Collider::~Collider() {
    // Gives back only what ReserveForPlay counted, so the expected total stays balanced.
    if (PhysicsWorld* w = PhysicsWorld::Current(); w && IsReservedForPlay()) w->ExpectColliders(-1);
}

void Collider::OnEnable() {
    if (PhysicsWorld* w = PhysicsWorld::Current()) w->AddCollider(this);
}

void Collider::OnDisable() {
    if (PhysicsWorld* w = PhysicsWorld::Current()) w->RemoveCollider(this, false);
}

void Collider::OnDestroy() {
    if (PhysicsWorld* w = PhysicsWorld::Current()) w->RemoveCollider(this, true);
}

WorldShape SphereCollider::MakeWorldShape(Vector3 _position, Quaternion _rotation, Vector3 _scale) const {
    Vector3 s = Abs(_scale);
    float largest = std::max(s.x, std::max(s.y, s.z));
    return WorldShape::MakeSphere(WorldCenter(_position, _rotation, _scale, center_), radius_ * largest);
}

WorldShape BoxCollider::MakeWorldShape(Vector3 _position, Quaternion _rotation, Vector3 _scale) const {
    Vector3 half = Vector3::Scale(Abs(size_), Abs(_scale)) * 0.5f;
    return WorldShape::MakeBox(WorldCenter(_position, _rotation, _scale, center_), _rotation, half);
}

void CapsuleCollider::SetDirection(int _axis) {
    // The direction later indexes the scale's components, so a bad value is refused and the old
    // one stays.
    if (_axis < 0 || _axis > 2) {
        Log::Info("Physics", "capsule direction must be 0, 1 or 2, not " + std::to_string(_axis));
        return;
    }
    direction_ = _axis;
}

WorldShape CapsuleCollider::MakeWorldShape(Vector3 _position, Quaternion _rotation, Vector3 _scale) const {
    Vector3 s = Abs(_scale);
    float along = s[direction_];
    // The two axes other than the capsule's own. With radius 0.5, height 2, direction 1 and scale
    // (1, 3, 2), across is 2, radius 1 and half 3 - 1 = 2.
    float across = std::max(s[(direction_ + 1) % 3], s[(direction_ + 2) % 3]);
    float radius = radius_ * across;
    // Half the segment between the cap centres; at 0 the capsule is as round as a sphere.
    float half = std::max(0.0f, 0.5f * height_ * along - radius);
    return WorldShape::MakeCapsule(WorldCenter(_position, _rotation, _scale, center_),
                                   _rotation * AxisVector(direction_), half, radius);
}

}  // namespace engine

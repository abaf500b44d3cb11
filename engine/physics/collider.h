// Colliders: the shapes the physics world sweeps and touches.
//
// A collider belongs to the nearest Rigidbody on its object or above it in the
// hierarchy; with none it is static and follows its transform whenever that is
// moved (a teleport, never swept). Sizes scale with the transform's lossy scale
// (a sphere's radius, and a capsule's, by the largest axis that applies).
// A trigger reports contacts but never pushes anything apart: dead aircraft fall
// through ships into the sea. The tag is the collider's object's tag, the layer
// its object's layer. Disabling the component (or its object) takes it out of
// the world at once.
#pragma once

#include <cstdint>

#include "engine/physics/shapes.h"
#include "engine/scene/object.h"

namespace engine {

class Rigidbody;

class Collider : public Component {
public:
    Collider() = default;
    Collider(const Collider& _other) : Component(_other), isTrigger_(_other.isTrigger_) {}
    ~Collider() override;

    bool IsTrigger() const { return isTrigger_; }
    void SetTrigger(bool _trigger) { isTrigger_ = _trigger; }
    // The body this collider moves with; nullptr when it is static.
    Rigidbody* GetAttachedRigidbody() const;
    // World-axis bounds of the collider where its transform is now.
    Bounds GetBounds() const { return GetShapeBounds(ComputeWorldShape()); }

    // The shape in world space for a collider transform at `_position`,
    // `_rotation` with lossy scale `_scale`.
    virtual WorldShape MakeWorldShape(Vector3 _position, Quaternion _rotation, Vector3 _scale) const = 0;
    WorldShape ComputeWorldShape() const;

    void ReserveForPlay() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class PhysicsWorld;
    bool isTrigger_ = false;
    Rigidbody* body_ = nullptr;  // resolved by the world while registered
    uint32_t id_ = 0;            // fresh on every registration, so old pairs never match
    uint32_t seenVersion_ = 0;   // transform version when a static collider was last resolved
    int slot_ = -1;
};

class SphereCollider : public Collider {
public:
    Vector3 GetCenter() const { return center_; }
    void SetCenter(Vector3 _c) { center_ = _c; }
    float GetRadius() const { return radius_; }
    void SetRadius(float _r) { radius_ = _r > 0.0f ? _r : 0.0f; }
    WorldShape MakeWorldShape(Vector3 _position, Quaternion _rotation, Vector3 _scale) const override;

private:
    Vector3 center_;
    float radius_ = 0.5f;
};

class BoxCollider : public Collider {
public:
    Vector3 GetCenter() const { return center_; }
    void SetCenter(Vector3 _c) { center_ = _c; }
    Vector3 GetSize() const { return size_; }
    void SetSize(Vector3 _s) { size_ = _s; }
    WorldShape MakeWorldShape(Vector3 _position, Quaternion _rotation, Vector3 _scale) const override;

private:
    Vector3 center_;
    Vector3 size_ = Vector3::one();
};

class CapsuleCollider : public Collider {
public:
    Vector3 GetCenter() const { return center_; }
    void SetCenter(Vector3 _c) { center_ = _c; }
    float GetRadius() const { return radius_; }
    void SetRadius(float _r) { radius_ = _r > 0.0f ? _r : 0.0f; }
    // End to end, caps included.
    float GetHeight() const { return height_; }
    void SetHeight(float _h) { height_ = _h > 0.0f ? _h : 0.0f; }
    // 0, 1, 2: along the local x, y or z axis; anything else is refused with a log line.
    int GetDirection() const { return direction_; }
    void SetDirection(int _axis);
    WorldShape MakeWorldShape(Vector3 _position, Quaternion _rotation, Vector3 _scale) const override;

private:
    Vector3 center_;
    float radius_ = 0.5f;
    float height_ = 2.0f;
    int direction_ = 1;
};

}  // namespace engine

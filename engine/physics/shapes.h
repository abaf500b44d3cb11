// Collision geometry in world space, with no scene behind it: the shapes that
// colliders become each physics step, their bounds, their separation and the
// swept test that finds the first moment two of them touch.
//
// Every shape is a core with a radius: a sphere is a point, a capsule a segment,
// a box a box with radius 0. Conventions: a contact normal points from shape b
// towards shape a; a separation is negative when the shapes overlap (its size
// is then the depth). Sweeps move shape a by `_motion` over the step while b
// stays put (pass the relative motion when both move) and report the step
// fraction in [0, 1]; rotation is held fixed during a sweep.
// This file knows nothing of components or transforms.
#pragma once

#include <cstdint>

#include "engine/core/math.h"

namespace engine {

struct Bounds {
    Vector3 min;
    Vector3 max;

    Vector3 GetCenter() const { return (min + max) * 0.5f; }
    Vector3 GetSize() const { return max - min; }
    Vector3 GetExtents() const { return (max - min) * 0.5f; }
    bool Intersects(const Bounds& _o) const {
        return min.x <= _o.max.x && max.x >= _o.min.x && min.y <= _o.max.y && max.y >= _o.min.y &&
               min.z <= _o.max.z && max.z >= _o.min.z;
    }
    void Encapsulate(const Bounds& _o) {
        min = Vector3::Min(min, _o.min);
        max = Vector3::Max(max, _o.max);
    }
    Bounds Translated(Vector3 _d) const { return {min + _d, max + _d}; }
    Bounds Expanded(float _margin) const {
        Vector3 m(_margin, _margin, _margin);
        return {min - m, max + m};
    }
};

enum class ShapeType : uint8_t { Sphere, Capsule, Box };

struct WorldShape {
    ShapeType type = ShapeType::Sphere;
    Vector3 center;
    float radius = 0.0f;       // sphere and capsule
    Vector3 axis = Vector3::up();  // capsule: unit direction of the core segment
    float halfLength = 0.0f;   // capsule: half the core segment (without the caps)
    Vector3 axes[3] = {Vector3::right(), Vector3::up(), Vector3::forward()};  // box: unit world axes
    Vector3 halfExtents;       // box

    static WorldShape MakeSphere(Vector3 _center, float _radius);
    static WorldShape MakeCapsule(Vector3 _center, Vector3 _axis, float _halfLength, float _radius);
    static WorldShape MakeBox(Vector3 _center, Quaternion _rotation, Vector3 _halfExtents);
};

Bounds GetShapeBounds(const WorldShape& _shape);

struct ShapeContact {
    float separation = 0.0f;
    Vector3 normal = Vector3::up();
    Vector3 point;
};

// Separation of two shapes at rest. Between two boxes a positive separation is a
// lower bound of the true distance (enough for a touching test).
ShapeContact MeasureShapes(const WorldShape& _a, const WorldShape& _b);

struct SweepHit {
    float time = 0.0f;  // fraction of the step
    float separation = 0.0f;  // at `time`; negative when they already overlapped at the start
    Vector3 normal = Vector3::up();
    Vector3 point;
};

// First fraction of the step at which a, moved by `_motion`, comes within
// `_tolerance` of b; false when it never does during the step.
bool SweepShapes(const WorldShape& _a, const WorldShape& _b, Vector3 _motion, float _tolerance, SweepHit& _hit);

// True when the segment from `_from` to `_to` passes through the inside of the box.
bool SegmentCrossesBox(Vector3 _from, Vector3 _to, const WorldShape& _box);

}  // namespace engine

/*
 * Rotates its object every frame in one of two modes, chosen by additiveRotation: an endless local
 * spin, or a capped turn to a fixed world rotation.
 */
#include "game/world/transform_constraint.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/time.h"

using engine::Quaternion;

void TransformConstraint::Update() {
    const float dt = engine::Time::DeltaTime();
    if (additiveRotation) Spin(dt);
    else TurnTowardsTarget(dt);
}

void TransformConstraint::Spin(float _dt) {
    engine::Transform& t = GetTransform();
    t.SetLocalEulerAngles(t.GetLocalEulerAngles() + targetRotation * (_dt * static_cast<float>(rotateSpeed)));
}

// At most rotateSpeed degrees a second along the shortest arc, landing exactly on the goal.
void TransformConstraint::TurnTowardsTarget(float _dt) {
    engine::Transform& t = GetTransform();
    const Quaternion q = t.GetRotation();
    const Quaternion goal = Quaternion::Euler(targetRotation);
    // A quaternion and its negative are the same rotation, so the sign is dropped.
    const float dot = std::fabs(Quaternion::Dot(q, goal));
    const float angle = dot > SAME_ROTATION_DOT ? 0.0f : Quaternion::Angle(q, goal);
    // Setting the goal outright also avoids dividing by a zero angle below.
    if (angle == 0.0f) {
        t.SetRotation(goal);
        return;
    }
    const float step = _dt * static_cast<float>(rotateSpeed);
    // At 90 degrees a second and 0.02 s the step is 1.8 degrees: 0.04 of a 45-degree gap.
    t.SetRotation(Quaternion::Slerp(q, goal, std::min(1.0f, step / angle)));
}

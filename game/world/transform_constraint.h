// TransformConstraint: spins its object without end, or turns it towards one
// fixed world rotation at a limited angular speed and stops exactly on it.
// Designer values only, no defaults worth keeping.
#pragma once

#include "engine/core/math.h"
#include "engine/scene/object.h"

class TransformConstraint : public engine::Component {
public:
    // Below this distance between rotations the turn counts as done.
    static constexpr float SAME_ROTATION_DOT = 0.999999f;

    // True: spin; false: turn towards targetRotation.
    bool additiveRotation = false;
    // Spinning: local Euler degrees added per second per unit of rotateSpeed.
    // Turning: the world rotation to reach, as Euler degrees.
    engine::Vector3 targetRotation;
    // Spinning: the multiplier per second; turning: the largest turn in degrees per second.
    int rotateSpeed = 0;

    void Update() override;

private:
    void Spin(float _dt);
    void TurnTowardsTarget(float _dt);
};

// What a contact callback (Component::OnCollisionEnter) is told about the other
// side of a contact. Each side of a touching pair gets one of these describing
// the other side; the pointers stay valid for the whole callback.
// Conventions: `normal` points from the other collider towards the receiver;
// `relativeVelocity` is the receiver's velocity minus the other side's, taken
// before the contact changed them; `point` lies on the touching surfaces.
#pragma once

#include "engine/core/math.h"

namespace engine {

class Collider;
class Rigidbody;
class GameObject;
class Transform;

struct Collision {
    Collider* collider = nullptr;    // the other collider
    Rigidbody* rigidbody = nullptr;  // its body; nullptr for a static collider
    GameObject* gameObject = nullptr;  // the other collider's object
    Transform* transform = nullptr;    // the other collider's transform
    Vector3 point;
    Vector3 normal;
    Vector3 relativeVelocity;
};

}  // namespace engine

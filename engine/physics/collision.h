#pragma once
// What OnCollisionEnter / OnCollisionExit receive. The pointers are valid for
// the duration of the call only; keep a Ref to hold on to any of them.

#include "engine/core/math.h"

namespace engine {

class Collider;
class GameObject;
class Rigidbody;

struct Collision {
    /// The other side's collider, its object and its rigid body (nullptr when static).
    Collider* collider = nullptr;
    GameObject* gameObject = nullptr;
    Rigidbody* rigidbody = nullptr;
    /// The deepest contact of the pair in world space (for an exit: the last one seen).
    Vector3 point;
    /// Unit normal at the point, pointing from the other side towards this one.
    Vector3 normal;
    /// The other side's velocity minus this side's, taken just before the step
    /// in which the contact began (for an exit: before the step in which it ended).
    Vector3 relativeVelocity;
};

}  // namespace engine

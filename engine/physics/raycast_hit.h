#pragma once

#include "engine/core/math.h"

namespace engine {

class Collider;
class Rigidbody;

/// One query hit. The pointers stay valid until the end of the frame.
struct RaycastHit {
    Collider* collider = nullptr;
    /// The body the collider belongs to, nullptr for a static collider.
    Rigidbody* rigidbody = nullptr;
    Vector3 point;
    Vector3 normal;
    /// Distance along the ray (for a sphere cast: travelled by the sphere's centre).
    float distance = 0;
};

}  // namespace engine

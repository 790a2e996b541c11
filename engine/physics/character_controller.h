#pragma once
// A kinematic capsule mover for characters. It is a collider (other bodies and
// triggers meet it) that moves only through move(): the motion slides along
// what it hits, climbs ledges up to stepOffset, and never passes through
// static or kinematic geometry. It is upright (its axis is world y), centred
// on `center` of its object; `height` is the whole length, caps included.

#include "engine/physics/collider.h"

namespace engine {

class CharacterController : public Collider {
public:
    enum CollisionFlags : unsigned { kNone = 0, kSides = 1, kAbove = 2, kBelow = 4 };

    float radius() const { return m_radius; }
    void setRadius(float radius);
    float height() const { return m_height; }
    void setHeight(float height);
    /// Highest ledge the mover climbs without jumping (0.3 by default).
    float stepOffset() const { return m_stepOffset; }
    void setStepOffset(float offset);
    /// Steepest ground, in degrees, that counts as floor (45 by default).
    float slopeLimit() const { return m_slopeLimit; }
    void setSlopeLimit(float degrees);
    /// Gap kept between the capsule and what it touches.
    float skinWidth() const { return m_skinWidth; }

    /// Moves by `motion` (world units) at once, sliding along walls and floors.
    /// Returns what the move touched (CollisionFlags bits).
    unsigned move(Vector3 motion);
    /// Whether the last move ended standing on floor.
    bool isGrounded() const { return m_grounded; }
    unsigned collisionFlags() const { return m_flags; }
    /// Velocity of the last move (motion / deltaTime).
    Vector3 velocity() const { return m_velocity; }

    ColliderShape shape() const override { return ColliderShape::Capsule; }
    std::string typeName() const override { return "CharacterController"; }

private:
    /// One sweep-and-slide pass; returns the motion actually made. With `land`,
    /// a downward move stops on whatever its rounded bottom meets (edges too).
    Vector3 slide(Vector3 from, Vector3 motion, int iterations, unsigned& flags, bool land = false,
                  float* landedAt = nullptr);
    float m_radius = 0.5f;
    float m_height = 2.0f;
    float m_stepOffset = 0.3f;
    float m_slopeLimit = 45.0f;
    float m_skinWidth = 0.02f;
    bool m_grounded = false;
    unsigned m_flags = kNone;
    Vector3 m_velocity;
};

}  // namespace engine

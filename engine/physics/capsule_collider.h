#pragma once

#include "engine/physics/collider.h"

namespace engine {

/// A capsule around `center` along a local axis (`direction` 0 = x, 1 = y, 2 = z).
/// `height` is the whole length, caps included; it is never less than 2 × radius.
class CapsuleCollider : public Collider {
public:
    float radius() const { return m_radius; }
    void setRadius(float radius);
    float height() const { return m_height; }
    void setHeight(float height);
    int direction() const { return m_direction; }
    /// Values other than 0, 1 and 2 are an error line and change nothing.
    void setDirection(int axis);
    ColliderShape shape() const override { return ColliderShape::Capsule; }
    std::string typeName() const override { return "CapsuleCollider"; }

private:
    float m_radius = 0.5f;
    float m_height = 2.0f;
    int m_direction = 1;
};

}  // namespace engine

#pragma once

#include "engine/physics/collider.h"

namespace engine {

/// A sphere around `center`; the radius scales with the largest axis of the object's scale.
class SphereCollider : public Collider {
public:
    float radius() const { return m_radius; }
    /// Negative radii are taken as positive; non-finite ones are an error line.
    void setRadius(float radius);
    ColliderShape shape() const override { return ColliderShape::Sphere; }
    std::string typeName() const override { return "SphereCollider"; }

private:
    float m_radius = 0.5f;
};

}  // namespace engine

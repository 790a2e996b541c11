#pragma once

#include "engine/physics/collider.h"

namespace engine {

/// A box of `size` (local units, scaled by the object's scale) around `center`.
class BoxCollider : public Collider {
public:
    Vector3 size() const { return m_size; }
    /// Negative extents are taken as positive; non-finite ones are an error line.
    void setSize(Vector3 size);
    ColliderShape shape() const override { return ColliderShape::Box; }
    std::string typeName() const override { return "BoxCollider"; }

private:
    Vector3 m_size = Vector3::one();
};

}  // namespace engine

/*
 * Stores the capsule's dimensions once they pass their checks, and calls shapeChanged() only when
 * a value really differs.
 */
#include "engine/physics/capsule_collider.h"

#include "engine/core/log.h"
#include "engine/physics/shape_values.h"

namespace engine {

void CapsuleCollider::setRadius(float radius) {
    if (!shape_values::accept(radius, "CapsuleCollider radius on \"" + name() + "\"")) return;
    if (radius == m_radius) return;
    m_radius = radius;
    shapeChanged();
}

void CapsuleCollider::setHeight(float height) {
    if (!shape_values::accept(height, "CapsuleCollider height on \"" + name() + "\"")) return;
    if (height == m_height) return;
    // Stored as given, with no clamp against the radius: 0.6 is kept even at radius 0.5, so the
    // two can be set in either order.
    m_height = height;
    shapeChanged();
}

void CapsuleCollider::setDirection(int axis) {
    if (axis < 0 || axis > 2) {
        Log::error("CapsuleCollider direction on \"" + name() + "\" must be 0, 1 or 2, got " + std::to_string(axis));
        return;
    }
    if (axis == m_direction) return;
    m_direction = axis;
    shapeChanged();
}

}  // namespace engine

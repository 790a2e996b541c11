/*
 * Stores the radius and reports only real changes; accept() has already made it positive, so -0.5
 * equals 0.5.
 */
#include "engine/physics/sphere_collider.h"

#include "engine/physics/shape_values.h"

namespace engine {

void SphereCollider::setRadius(float radius) {
    if (!shape_values::accept(radius, "SphereCollider radius on \"" + name() + "\"")) return;
    if (radius == m_radius) return;
    m_radius = radius;
    shapeChanged();
}

}  // namespace engine

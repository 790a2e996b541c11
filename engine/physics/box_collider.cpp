/*
 * Checks all three extents before storing any, so one bad value leaves the old size whole; an
 * unchanged size skips shapeChanged().
 */
#include "engine/physics/box_collider.h"

#include "engine/physics/shape_values.h"

namespace engine {

void BoxCollider::setSize(Vector3 size) {
    std::string what = "BoxCollider size on \"" + name() + "\"";
    if (!shape_values::accept(size.x, what) || !shape_values::accept(size.y, what) ||
        !shape_values::accept(size.z, what))
        return;
    if (size == m_size) return;
    m_size = size;
    shapeChanged();
}

}  // namespace engine

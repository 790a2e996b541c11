#pragma once
// Colliders: the shapes physics sees. A collider joins the physics world when it
// goes live and leaves when it stops being live; both take effect at the next
// step (engine/physics/physics_world.h). Changing a shape, the trigger flag or
// the centre also takes effect at the next step.

#include <cstdint>

#include "engine/core/enableable.h"
#include "engine/core/math.h"
#include "engine/physics/physics_world.h"

namespace engine {

class PhysicsWorld;
class Rigidbody;

/// Opaque link to the collider's record inside the physics world.
struct ColliderRecord;

enum class ColliderShape { Box, Sphere, Capsule, Mesh };

class Collider : public Enableable {
public:
    ~Collider() override;

    /// A trigger detects what enters and leaves it but pushes nothing.
    bool isTrigger() const { return m_isTrigger; }
    void setIsTrigger(bool trigger);
    /// Offset of the shape from the object's origin, in the object's local space.
    Vector3 center() const { return m_center; }
    void setCenter(Vector3 center);

    /// The live rigid body this collider belongs to (its own object's or the
    /// nearest one above), or nullptr for a static collider.
    Rigidbody* attachedRigidbody() const;

    virtual ColliderShape shape() const = 0;
    std::string typeName() const override { return "Collider"; }

protected:
    Collider() = default;
    /// Subclasses call this when a shape parameter changes.
    void shapeChanged();
    void onEnabled() override;
    void onDisabled() override;

private:
    friend class PhysicsWorld;
    friend struct PhysicsWorld::Impl;
    bool m_isTrigger = false;
    Vector3 m_center;
    PhysicsWorld* m_world = nullptr;
    ColliderRecord* m_record = nullptr;
};

}  // namespace engine

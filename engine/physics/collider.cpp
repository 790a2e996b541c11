/*
 * Tells the physics world when a collider goes live, changes or goes away. onEnabled must run
 * first to set m_world; until then the setters only store their value.
 */
#include "engine/physics/collider.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/rigidbody.h"

namespace engine {

Collider::~Collider() {
    // The record points back at this collider, so it has to be released before the memory goes.
    if (m_record && m_world) m_world->colliderLeft(*this);
}

void Collider::setIsTrigger(bool trigger) {
    if (trigger == m_isTrigger) return;
    m_isTrigger = trigger;
    shapeChanged();
}

void Collider::setCenter(Vector3 center) {
    if (!finite(center)) {
        Log::error(typeName() + " on \"" + name() + "\": centre must be finite");
        return;
    }
    if (center == m_center) return;
    m_center = center;
    shapeChanged();
}

Rigidbody* Collider::attachedRigidbody() const {
    // Starts at the collider's own object, so a live body there wins over a parent's; one that
    // isn't live is passed over.
    for (Transform* t = &transform(); t; t = t->parent())
        for (const auto& component : t->gameObject().components())
            if (auto* body = dynamic_cast<Rigidbody*>(component.get()); body && body->isLive()) return body;
    return nullptr;
}

void Collider::shapeChanged() {
    if (m_world) m_world->colliderChanged(*this);
}

void Collider::onEnabled() {
    World* world = gameObject().world();
    if (!world) return;
    m_world = &world->subsystem<PhysicsWorld>();
    m_world->colliderJoined(*this);
}

void Collider::onDisabled() {
    if (m_world) m_world->colliderLeft(*this);
}

}  // namespace engine

/*
 * Forwards object creation, lookup, activation and destruction to the world. On an object without
 * a world, setActive only records the flag, attach stores the component directly and destroy does
 * nothing.
 */
#include "engine/core/game_object.h"

#include "engine/core/world.h"

namespace engine {

// ---- GameObject --------------------------------------------------------------

GameObject& GameObject::create(std::string name, Transform* parent) {
    return World::current().createObject(std::move(name), parent);
}

GameObject* GameObject::find(std::string_view nameOrPath) { return World::current().find(nameOrPath); }

void GameObject::setActive(bool active) {
    if (m_activeSelf == active) return;
    m_activeSelf = active;
    if (!m_world) return;
    Transform* parent = m_transform->parent();
    // A root has no parent to hold it back, so it is treated as if under an active one.
    m_world->refreshActive(*this, parent ? parent->gameObject().activeInHierarchy() : true);
}

void GameObject::attach(std::unique_ptr<Component> component) {
    if (m_world)
        m_world->attachComponent(*this, std::move(component));
    else {
        component->m_gameObject = this;
        m_components.push_back(std::move(component));
    }
}

void GameObject::destroy() {
    // An object already marked is not requested a second time.
    if (m_world && !m_destroyRequested) m_world->requestDestroy(*this);
}

void GameObject::markPersistent() {
    if (m_transform->parent()) m_transform->setParent(nullptr, true);
    m_persistent = true;
}

}  // namespace engine

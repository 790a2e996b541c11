#pragma once
// Game objects, transforms and components.
//
// Lifecycle contract (locked by tests/engine/core/game_object_test.cpp):
//  - An object is active in the hierarchy when it and every parent are active-self.
//  - Awake runs once per behaviour, the first time its object is active in the
//    hierarchy: at creation if it is, else at the first activation. OnEnable
//    follows at once when the behaviour is enabled.
//  - Objects created inside a World::Batch (a scene build, a template) are awoken
//    together, in creation order, when the batch closes, so each Awake sees the
//    fields the builder set.
//  - OnEnable / OnDisable run each time a behaviour becomes / stops being
//    enabled and active; OnDisable also runs before removal.
//  - destroy() only marks. Removal happens at the end of the frame: OnDisable
//    (if it was enabled and active), then OnDestroy (if it was ever awake).
//    Destroying an object destroys its children and components.
//  - Within one phase, behaviours run in creation order.

#include <memory>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/transform.h"

namespace engine {

class Behaviour;

class GameObject : public Object {
public:
    /// Creates an object in the current world (at the root, or under `parent`).
    static GameObject& create(std::string name, Transform* parent = nullptr);
    /// The first active object whose name (or path "A/B/C" from a root) matches.
    static GameObject* find(std::string_view nameOrPath);

    const std::string& name() const { return m_name; }
    void setName(std::string name) { m_name = std::move(name); }
    const std::string& tag() const { return m_tag; }
    void setTag(std::string tag) { m_tag = std::move(tag); }
    bool compareTag(std::string_view tag) const { return m_tag == tag; }
    /// Physics layer, 0..31 (0 is the default layer).
    int layer() const { return m_layer; }
    void setLayer(int layer) {
        m_layer = layer < 0 ? 0 : (layer > 31 ? 31 : layer);
        ++s_layerChanges;
    }
    /// Counts every setLayer in the process, so physics looks for changed layers only after one.
    static std::uint64_t layerChanges() { return s_layerChanges; }
    /// The world that owns this object.
    World* world() const { return m_world; }

    bool activeSelf() const { return m_activeSelf; }
    bool activeInHierarchy() const { return m_activeInHierarchy; }
    /// Activation runs Awake/OnEnable on the newly active subtree; deactivation
    /// runs OnDisable and stops the subtree's routines.
    void setActive(bool active);

    Transform& transform() const { return *m_transform; }

    template <class T, class... Args>
    T& addComponent(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *owned;
        attach(std::move(owned));
        return ref;
    }
    /// First component of type T (or derived), including the transform.
    template <class T>
    T* getComponent() const {
        for (const auto& c : m_components)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (const auto& c : m_components)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    /// First T on this object or any descendant, depth first.
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !m_activeInHierarchy) return nullptr;
        if (auto* t = getComponent<T>()) return t;
        for (Transform* child : m_transform->children())
            if (auto* t = child->gameObject().template getComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return m_components; }

    /// Marks this object, its children and components for removal at the end of the frame.
    void destroy();
    bool destroyRequested() const { return m_destroyRequested; }

    /// Survives every later scene load (with its whole subtree). Marking a child
    /// moves it to the root first, keeping its world placement.
    void markPersistent();
    bool persistent() const { return m_persistent; }

private:
    friend class World;
    friend class Component;
    friend class Transform;
    explicit GameObject(std::string name) : m_name(std::move(name)) {}
    void attach(std::unique_ptr<Component> component);

    std::string m_name;
    std::string m_tag = "Untagged";
    int m_layer = 0;
    static inline std::uint64_t s_layerChanges = 0;
    bool m_activeSelf = true;
    bool m_activeInHierarchy = false;
    bool m_destroyRequested = false;
    bool m_persistent = false;
    bool m_removed = false;
    bool m_inBatch = false;  // created in an open World::Batch: awoken when it closes
    World* m_world = nullptr;
    Transform* m_transform = nullptr;
    std::vector<std::unique_ptr<Component>> m_components;
};

/// Shows or hides what a scene's reference names. A reference to nothing
/// (never set, or its object removed) is left alone: content may leave one out.
inline void setActive(const Ref<GameObject>& object, bool active) {
    if (GameObject* o = object.get()) o->setActive(active);
}

}  // namespace engine

#pragma once
// Game objects, transforms and components.
//
// Lifecycle contract (locked by tests/engine/lifecycle_test.cpp):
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
#include <new>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "engine/component_pool.h"
#include "engine/handle.h"
#include "engine/math.h"

namespace engine {

class GameObject;
class Transform;
class World;

/// Anything attached to a GameObject.
class Component : public Object {
public:
    GameObject& gameObject() const { return *m_gameObject; }
    Transform& transform() const;
    /// The object's name (components have no name of their own).
    const std::string& name() const;
    /// Short class name, for logs and scene dumps.
    virtual std::string typeName() const;
    /// Marks this component for removal at the end of the frame.
    void destroy();
    bool destroyRequested() const { return m_destroyRequested; }

    // Components of one size are kept together (engine/component_pool.h).
    static void* operator new(std::size_t size) { return ComponentPool::allocate(size); }
    static void operator delete(void* block, std::size_t size) noexcept { ComponentPool::deallocate(block, size); }
    static void* operator new(std::size_t size, std::align_val_t align) { return ::operator new(size, align); }
    static void operator delete(void* block, std::size_t, std::align_val_t align) noexcept {
        ::operator delete(block, align);
    }

protected:
    Component() = default;

private:
    friend class GameObject;
    friend class World;
    GameObject* m_gameObject = nullptr;
    std::uint64_t m_sequence = 0;  // creation order across the world
    bool m_destroyRequested = false;
};

/// Position, rotation and scale, local to the parent; world values are derived.
class Transform : public Component {
public:
    Vector3 localPosition() const { return m_localPosition; }
    void setLocalPosition(Vector3 p) { m_localPosition = p; }
    Quaternion localRotation() const { return m_localRotation; }
    void setLocalRotation(Quaternion q) { m_localRotation = q; }
    Vector3 localScale() const { return m_localScale; }
    void setLocalScale(Vector3 s) { m_localScale = s; }
    Vector3 localEulerAngles() const { return m_localRotation.eulerAngles(); }
    void setLocalEulerAngles(Vector3 e) { m_localRotation = Quaternion::euler(e); }

    Vector3 position() const;
    void setPosition(Vector3 world);
    Quaternion rotation() const;
    void setRotation(Quaternion world);
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    void setEulerAngles(Vector3 e) { setRotation(Quaternion::euler(e)); }
    /// Scale of the whole chain, component-wise.
    Vector3 lossyScale() const;

    /// Local point to world space.
    Vector3 transformPoint(Vector3 local) const;
    /// World point to local space.
    Vector3 inverseTransformPoint(Vector3 world) const;
    Vector3 forward() const { return rotation() * Vector3{0, 0, 1}; }
    Vector3 right() const { return rotation() * Vector3{1, 0, 0}; }
    Vector3 up() const { return rotation() * Vector3{0, 1, 0}; }

    /// Rotates by Euler angles in degrees, in local space (the default) or world space.
    enum class Space { Self, World };
    void rotate(Vector3 eulerDegrees, Space space = Space::Self);
    void translate(Vector3 delta) { m_localPosition += delta; }

    Transform* parent() const { return m_parent; }
    /// Re-parents; with `worldPositionStays` the world position and rotation are kept.
    /// Passing nullptr moves the object to the scene root.
    void setParent(Transform* parent, bool worldPositionStays = true);
    int childCount() const { return static_cast<int>(m_children.size()); }
    Transform& child(int index) const { return *m_children.at(index); }
    const std::vector<Transform*>& children() const { return m_children; }
    /// Direct child by name, or a path "A/B/C" below this transform.
    Transform* find(std::string_view path) const;
    Transform& root();
    bool isChildOf(const Transform& other) const;

    std::string typeName() const override { return "Transform"; }

private:
    friend class GameObject;
    friend class World;
    Vector3 m_localPosition;
    Quaternion m_localRotation;
    Vector3 m_localScale = Vector3::one();
    Transform* m_parent = nullptr;
    std::vector<Transform*> m_children;
};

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

}  // namespace engine

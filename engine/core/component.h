#pragma once
// Components: everything attached to a GameObject.
//
// Every component, not only behaviours, is told by the world when it becomes
// live (its object is active in the hierarchy and, for an Enableable, it is
// enabled), when it stops being live (also right before removal and when its
// scene is unloaded), and when it is removed at the end of a frame. Engine
// components (colliders, rigid bodies, animators, renderers, audio sources)
// join and leave their subsystem in those hooks. Components created inside a
// World::Batch become live when the batch closes, before the batch's
// behaviours wake, so an Awake can already use them.

#include <cstdint>
#include <new>
#include <string>

#include "engine/core/component_pool.h"
#include "engine/core/handle.h"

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
    /// True between onEnabled and onDisabled.
    bool isLive() const { return m_live; }
    /// Creation order across the world; phases and events are ordered by it.
    std::uint64_t sequence() const { return m_sequence; }

    // Components of one size are kept together (engine/component_pool.h).
    static void* operator new(std::size_t size) { return ComponentPool::allocate(size); }
    static void operator delete(void* block, std::size_t size) noexcept { ComponentPool::deallocate(block, size); }
    static void* operator new(std::size_t size, std::align_val_t align) { return ::operator new(size, align); }
    static void operator delete(void* block, std::size_t, std::align_val_t align) noexcept {
        ::operator delete(block, align);
    }

protected:
    Component() = default;

    /// The component became live. Runs before a behaviour's OnEnable.
    virtual void onEnabled() {}
    /// The component stopped being live. Runs after a behaviour's OnDisable.
    virtual void onDisabled() {}
    /// The component is being removed (after onDisabled); its handle reads absent afterwards.
    virtual void onRemoved() {}
    /// Whether the component's own switch is on; the world asks before making it live.
    virtual bool switchedOn() const { return true; }

private:
    friend class GameObject;
    friend class World;
    friend class Enableable;
    GameObject* m_gameObject = nullptr;
    std::uint64_t m_sequence = 0;
    bool m_destroyRequested = false;
    bool m_live = false;
    bool m_removed = false;
};

}  // namespace engine

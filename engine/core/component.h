#pragma once
// Components: everything attached to a GameObject.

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

}  // namespace engine

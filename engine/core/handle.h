#pragma once
// Handles to engine objects. The world owns every object; everything else
// keeps a Ref<T>, a {index, generation} pair into one process-wide table.
// Index 0 is null. A slot's generation is bumped when its object is removed,
// so every Ref taken earlier reads absent from then on, and a slot reused by a
// new object never answers to an old Ref.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

class Object;

struct Handle {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;
    friend bool operator==(Handle, Handle) = default;
};

/// Process-wide table behind every Ref. Main thread only.
class HandleTable {
public:
    static Handle acquire(Object* object);
    static void release(Handle handle);
    static Object* resolve(Handle handle) {
        auto& slots = table();
        if (handle.index == 0 || handle.index >= slots.size()) return nullptr;
        const Slot& s = slots[handle.index];
        return s.generation == handle.generation ? s.object : nullptr;
    }

    /// Handles held by live objects now (a soak watches it stay flat).
    static std::size_t liveCount() { return table().size() - 1 - freeList().size(); }

private:
    struct Slot {
        Object* object = nullptr;
        std::uint32_t generation = 1;
    };
    static std::vector<Slot>& table();
    static std::vector<std::uint32_t>& freeList();
};

/// Base of everything a Ref can point to.
class Object {
public:
    Object() : m_handle(HandleTable::acquire(this)) {}
    virtual ~Object() { HandleTable::release(m_handle); }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    Handle handle() const { return m_handle; }

private:
    Handle m_handle;
};

/// A non-owning handle. `get()` is nullptr and the Ref is false once the object
/// it was taken from has been removed at the end of a frame. Objects marked for
/// destruction but not yet removed still resolve.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) : m_handle(object ? static_cast<const Object*>(object)->handle() : Handle{}) {}
    Ref(T& object) : Ref(&object) {}
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Ref(const Ref<U>& other) : m_handle(other.handle()) {}

    T* get() const { return static_cast<T*>(HandleTable::resolve(m_handle)); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    Handle handle() const { return m_handle; }
    friend bool operator==(const Ref& a, const Ref& b) { return a.m_handle == b.m_handle; }
    friend bool operator==(const Ref& a, std::nullptr_t) { return !a; }

private:
    Handle m_handle;
};

}  // namespace engine

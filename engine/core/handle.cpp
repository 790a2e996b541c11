/*
 * Hands out and retires the slots behind every handle. Releasing bumps the slot's generation
 * before its index goes on the free list: slot 1 first gives {1, 1}, the next acquire after its
 * release gives {1, 2}, and {1, 1} then resolves to null.
 */
#include "engine/core/handle.h"

namespace engine {

std::vector<HandleTable::Slot>& HandleTable::table() {
    // Slot 0 stays empty so that a zero handle is null.
    static std::vector<Slot> slots(1);
    return slots;
}

std::vector<std::uint32_t>& HandleTable::freeList() {
    static std::vector<std::uint32_t> free;
    return free;
}

Handle HandleTable::acquire(Object* object) {
    auto& slots = table();
    auto& free = freeList();
    std::uint32_t index;
    if (!free.empty()) {
        index = free.back();
        free.pop_back();
    } else {
        index = static_cast<std::uint32_t>(slots.size());
        slots.emplace_back();
    }
    slots[index].object = object;
    return {index, slots[index].generation};
}

void HandleTable::release(Handle handle) {
    auto& slots = table();
    if (handle.index == 0 || handle.index >= slots.size()) return;
    Slot& s = slots[handle.index];
    // A handle released earlier no longer matches, so its index cannot enter the free list twice.
    if (s.generation != handle.generation) return;
    s.object = nullptr;
    ++s.generation;
    freeList().push_back(handle.index);
}

}  // namespace engine

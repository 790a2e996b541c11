#pragma once
// Storage for components. Components of one size sit next to each other in
// 64 KiB chunks, so a frame walking thousands of behaviours reads memory in
// order instead of chasing pointers all over the heap. Main thread only, like
// every component. Sanitizer builds use the plain heap, so use-after-free
// stays visible.

#include <cstddef>

namespace engine {

class ComponentPool {
public:
    static void* allocate(std::size_t size);
    static void deallocate(void* block, std::size_t size) noexcept;
    /// Bytes held in chunks (in use or free), for tests and diagnostics.
    static std::size_t reservedBytes();
    /// False in sanitizer builds, where every component comes from the heap.
    static bool pooled();
};

}  // namespace engine

/*
 * Hands out component memory by size class: allocate rounds a size up to a multiple of the
 * granule, reuses that class's most recently freed block, and otherwise carves the next one from
 * the class's newest chunk. deallocate pushes the block back on the same list, so both calls must
 * be given the same size. Chunks stay reserved once taken.
 */
#include "engine/core/component_pool.h"

#include <array>
#include <memory>
#include <new>
#include <vector>

namespace engine {

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif

constexpr std::size_t kGranule = alignof(std::max_align_t);
constexpr std::size_t kLargest = 512;  // bigger components come from the heap
constexpr std::size_t kChunkBytes = 64 * 1024;
constexpr std::size_t kClasses = kLargest / kGranule;

// The link lives inside the freed block itself, so the list needs no memory of its own.
struct FreeBlock {
    FreeBlock* next;
};

struct SizeClass {
    FreeBlock* free = nullptr;
    std::byte* bump = nullptr;  // rest of the newest chunk
    std::byte* end = nullptr;
};

struct Pools {
    std::array<SizeClass, kClasses> classes;
    std::vector<std::unique_ptr<std::byte[]>> chunks;
};

Pools& pools() {
    // Never destroyed: components may outlive static destruction order.
    static Pools* p = new Pools;
    return *p;
}

// With a 16-byte granule, sizes 1 to 16 give class 0, 17 gives 1 and 512 gives 31, the last. Zero
// would wrap around, so callers divert it to the heap first.
std::size_t classOf(std::size_t size) { return (size + kGranule - 1) / kGranule - 1; }

}  // namespace

void* ComponentPool::allocate(std::size_t size) {
    if (!kPooled || size > kLargest || size == 0) return ::operator new(size);
    Pools& p = pools();
    SizeClass& c = p.classes[classOf(size)];
    if (c.free) {
        FreeBlock* block = c.free;
        c.free = block->next;
        return block;
    }
    std::size_t blockBytes = (classOf(size) + 1) * kGranule;
    // The old chunk's tail is left unused when too short: 48-byte blocks fit 1365 times, leaving
    // 16 bytes.
    if (c.bump == nullptr || c.bump + blockBytes > c.end) {
        p.chunks.push_back(std::make_unique<std::byte[]>(kChunkBytes));
        c.bump = p.chunks.back().get();
        c.end = c.bump + kChunkBytes;
    }
    void* block = c.bump;
    c.bump += blockBytes;
    return block;
}

void ComponentPool::deallocate(void* block, std::size_t size) noexcept {
    if (!block) return;
    if (!kPooled || size > kLargest || size == 0) {
        ::operator delete(block);
        return;
    }
    SizeClass& c = pools().classes[classOf(size)];
    auto* freed = static_cast<FreeBlock*>(block);
    freed->next = c.free;
    c.free = freed;
}

bool ComponentPool::pooled() { return kPooled; }

std::size_t ComponentPool::reservedBytes() { return pools().chunks.size() * kChunkBytes; }

}  // namespace engine

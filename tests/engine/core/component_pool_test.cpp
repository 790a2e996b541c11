// Components of one size share chunks; freed blocks are reused.

#include <gtest/gtest.h>

#include <cstdint>

#include "engine/core/behaviour.h"
#include "tests/support/engine_test.h"

namespace {

using testing_support::EngineTest;

// Checks where components land in memory: those of one size made in a row should sit side by side,
// and the block of a removed one should be handed out again, freshly constructed. Three behaviours
// of different size and alignment stand in for ordinary, strictly aligned and large components.
class Small : public engine::Behaviour {
public:
    int payload[3] = {1, 2, 3};
};

struct alignas(64) Wide {
    float lanes[16];
};
class OverAligned : public engine::Behaviour {
public:
    Wide wide{};
};

class Huge : public engine::Behaviour {
public:
    char bytes[4096] = {};
};

using ComponentPoolTest = EngineTest;

TEST_F(ComponentPoolTest, SameSizeComponentsSitTogetherAndFreedBlocksAreReused) {
    if (!engine::ComponentPool::pooled()) GTEST_SKIP() << "sanitizer build: components come from the heap";
    std::vector<Small*> made;
    for (int i = 0; i < 64; ++i) made.push_back(&engine::GameObject::create("o").addComponent<Small>());
    int neighbours = 0;
    for (std::size_t i = 1; i < made.size(); ++i) {
        // The subtraction is unsigned, so a component placed below its predecessor gives a huge
        // gap and does not count as a neighbour.
        auto gap = reinterpret_cast<std::uintptr_t>(made[i]) - reinterpret_cast<std::uintptr_t>(made[i - 1]);
        neighbours += gap <= 2 * sizeof(Small);
    }
    // 64 components make 63 pairs, which leaves room for three jumps, such as from one chunk to
    // the next.
    EXPECT_GE(neighbours, 60) << "consecutive creations land next to each other";

    Small* freed = made[10];
    freed->gameObject().destroy();
    // The block comes free only when the step removes the marked object; creating the next
    // component before that would get different memory.
    step();
    auto& again = engine::GameObject::create("p").addComponent<Small>();
    EXPECT_EQ(static_cast<void*>(&again), static_cast<void*>(freed));
    EXPECT_EQ(again.payload[2], 3) << "a reused block is constructed afresh";
}

TEST_F(ComponentPoolTest, OverAlignedAndLargeComponentsStillWork) {
    auto& aligned = engine::GameObject::create("a").addComponent<OverAligned>();
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(&aligned.wide) % 64, 0u);
    auto& huge = engine::GameObject::create("h").addComponent<Huge>();
    // Writing the last byte shows that the block reaches to the end of the array.
    huge.bytes[4095] = 'x';
    aligned.gameObject().destroy();
    huge.gameObject().destroy();
    step();
    SUCCEED();
}

}  // namespace

#include "engine/core/random.h"

#include <random>

#include "engine/core/statics.h"

namespace engine {

namespace {
constexpr std::uint64_t kCompiledInSeed = 0x5eed;

std::mt19937_64& generator() {
    static std::mt19937_64 g = [] {
        // A reset puts the sequence back at its start, so a test's first draw
        // does not depend on the tests that ran before it.
        Statics::add([] { generator().seed(kCompiledInSeed); });
        return std::mt19937_64{kCompiledInSeed};
    }();
    return g;
}
}  // namespace

void Random::seed(std::uint64_t value) { generator().seed(value); }

int Random::range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    std::uniform_int_distribution<int> d(minInclusive, maxExclusive - 1);
    return d(generator());
}

float Random::range(float minInclusive, float maxInclusive) {
    if (maxInclusive <= minInclusive) return minInclusive;
    // 24 random bits give every float step of [0, 1] with both ends reachable.
    auto bits = static_cast<float>(generator()() >> 40);
    float unit = bits / static_cast<float>((1u << 24) - 1);
    return minInclusive + (maxInclusive - minInclusive) * unit;
}

float Random::value() { return range(0.0f, 1.0f); }

}  // namespace engine

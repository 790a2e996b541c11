#include "engine/core/random.h"

#include <random>

namespace engine {

namespace {
std::mt19937_64& generator() {
    static std::mt19937_64 g{0x5eed};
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

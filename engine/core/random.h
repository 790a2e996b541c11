#pragma once
// The engine's one random generator. Seeded by the host (`--seed`); game code
// draws through these functions only, so a seeded run repeats exactly.
// Statics::resetAll() puts it back to its compiled-in seed. Main thread only.

#include <cstdint>

namespace engine {

class Random {
public:
    static void seed(std::uint64_t value);
    /// Uniform integer in the half-open range [minInclusive, maxExclusive);
    /// returns minInclusive when the range is empty.
    static int range(int minInclusive, int maxExclusive);
    /// Uniform float in the closed range [minInclusive, maxInclusive].
    static float range(float minInclusive, float maxInclusive);
    /// Uniform float in [0, 1].
    static float value();
};

}  // namespace engine

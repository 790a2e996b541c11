#include "game/car_paint.h"

#include <cstdint>

#include "engine/core/property_registry.h"

void CarPaint::Awake() {
    if (colors.empty()) return;
    // A well-mixed hash of the creation order: neighbours in a spawn wave differ.
    std::uint64_t h = sequence() * 0x9E3779B97F4A7C15ULL;
    h ^= h >> 29;
    m_chosen = colors[static_cast<std::size_t>(h % colors.size())];
    for (const auto& ref : renderers)
        if (engine::MeshRenderer* r = ref.get()) r->material().setColor(m_chosen);
}

namespace {
const bool kRegistered = [] {
    engine::PropertyRegistry::global()
        .add<CarPaint>("CarPaint", "Behaviour")
        .field("renderers", &CarPaint::renderers)
        .field("colors", &CarPaint::colors);
    return true;
}();
}  // namespace

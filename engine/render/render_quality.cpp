#include "engine/render/render_quality.h"

#include "engine/core/world.h"
#include "engine/render/particle_system.h"

namespace engine {

std::string_view qualityName(Quality q) {
    switch (q) {
        case Quality::Low: return "low";
        case Quality::Medium: return "medium";
        case Quality::High: return "high";
    }
    return "high";
}

std::optional<Quality> parseQuality(std::string_view name) {
    if (name == "low") return Quality::Low;
    if (name == "medium") return Quality::Medium;
    if (name == "high") return Quality::High;
    return std::nullopt;
}

QualityTraits traitsOf(Quality q) {
    switch (q) {
        case Quality::Low: return {8000, 0.5f, false, false, false};
        case Quality::Medium: return {20000, 1.0f, false, false, true};
        case Quality::High: return {ParticleSystem::kDefaultWorldCap, 1.0f, true, true, true};
    }
    return {ParticleSystem::kDefaultWorldCap, 1.0f, true, true, true};
}

void applyQuality(World& world, Quality q) {
    world.subsystem<RenderQuality>().m_level = q;
    auto& particles = world.subsystem<ParticleSystem>();
    particles.setWorldCap(traitsOf(q).particleCap);
    particles.setEmissionScale(traitsOf(q).emission);
}

Quality pickQuality(double medianFrameSeconds, Quality measuredAt) {
    // Budget 1/60 s. Well inside it (under half) there is room for the next level;
    // over it, the level below. The first frames carry loading work, so callers
    // pass a median, and only one step is taken at a time.
    constexpr double kBudget = 1.0 / 60.0;
    if (!(medianFrameSeconds > 0)) return measuredAt;
    if (medianFrameSeconds > kBudget * 1.05) return measuredAt == Quality::High ? Quality::Medium : Quality::Low;
    if (medianFrameSeconds < kBudget * 0.5) return measuredAt == Quality::Low ? Quality::Medium : Quality::High;
    return measuredAt;
}

}  // namespace engine

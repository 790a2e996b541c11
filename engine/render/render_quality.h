#pragma once
// Quality levels. The world's RenderQuality says which one is in force; what
// each level means is decided here, in one table, and read by the particle
// subsystem (its caps and how much emitters emit) and by present/ (per-pixel
// light, the sun's shadow map, the interface's finish: the soft shade under its
// panels and the smoothed edges of its shapes):
//
// | level  | particles cap | emission | light      | sun shadow map | interface finish |
// |--------|---------------|----------|------------|----------------|------------------|
// | low    | 8,000         | 50 %     | per vertex | no             | no               |
// | medium | 20,000        | 100 %    | per vertex | no             | yes              |
// | high   | 40,000        | 100 %    | per pixel  | around the hero| yes              |
//
// Blob shadows, the sky and fog are cheap and on at every level.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/subsystem.h"

namespace engine {

class World;

enum class Quality { Low, Medium, High };

/// "low", "medium", "high".
std::string_view qualityName(Quality q);
/// The level of that name (exactly lower case), or nothing.
std::optional<Quality> parseQuality(std::string_view name);

struct QualityTraits {
    std::size_t particleCap;
    float emission;
    bool perPixelLight;
    bool sunShadowMap;
    /// Two blended layers under every panel and a fringe of blended triangles round every
    /// shape: a software rasteriser's dearest part of the interface.
    bool interfaceFinish;
};
QualityTraits traitsOf(Quality q);

class RenderQuality : public Subsystem {
public:
    Quality level() const { return m_level; }
    QualityTraits traits() const { return traitsOf(m_level); }

private:
    friend void applyQuality(World& world, Quality q);
    Quality m_level = Quality::High;
};

/// Puts `q` in force in the world: its RenderQuality and its particle caps.
void applyQuality(World& world, Quality q);

/// Picks a level from how long the first frames took to draw (seconds, median
/// of what was measured at the level in force, `measuredAt`): a frame far
/// inside 60 fps steps up, one over budget steps down.
Quality pickQuality(double medianFrameSeconds, Quality measuredAt);

}  // namespace engine

#pragma once
// The particle pictures, drawn in code so there is nothing to download and an
// artist's PNG of the same name can replace any of them. All are white or warm
// on transparent black, so an emitter's colour tints them; alpha carries the shape.
//
// | name        | size     | frames | look                                   |
// |-------------|----------|--------|----------------------------------------|
// | "SoftDisc"  | 64 × 64  | 1      | a round glow fading to its rim          |
// | "Flame"     | 128 × 128| 2 × 2  | flickering tongues, white core, orange  |
// | "SmokePuff" | 128 × 128| 2 × 2  | lumpy grey puffs                        |
// | "Spark"     | 32 × 32  | 1      | a hot point with a bright cross         |
// | "Snowflake" | 32 × 32  | 1      | a six-armed star                        |
// | "Shard"     | 32 × 32  | 1      | a crisp crystal splinter with a highlight |

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/texture2d.h"

namespace engine::particle_textures {

/// The picture of that name (the same object on every call), nullptr for an unknown name.
std::shared_ptr<const Texture2D> byName(std::string_view name);
/// Every name above, in table order.
const std::vector<std::string>& names();
/// Sheet columns and rows of a picture ("Flame" and "SmokePuff": 2 × 2, others 1 × 1).
int sheetSide(std::string_view name);

}  // namespace engine::particle_textures

#pragma once
// The city's pictures, painted in code by the content tools (nothing is
// downloaded): facades with windows and floors, asphalt with lane and
// crossing markings, pavements with kerbs, roofs, car paint with windows and
// lights, and the ground cracks and scorch marks the powers leave. Each is a
// plain RGBA texture; a PNG of the same name registered first replaces it.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/asset_table.h"
#include "engine/render/texture2d.h"

namespace content::world_textures {

/// The texture of that name, painted once per process; nullptr for an unknown name.
std::shared_ptr<const engine::Texture2D> byName(const std::string& name);
/// Every name, in a stable order.
const std::vector<std::string>& names();

}  // namespace content::world_textures

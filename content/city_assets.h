#pragma once
// The city's shared materials (ground, streets, buildings, cover, lamps), the
// hazard materials the powers paint with ("IceMaterial", "BlackholeMaterial",
// "fireMaterial") and those of the storm, ring, hit and power effects, plus the
// primitive meshes the city is built of ("Box", "Sphere", "Cylinder").

#include <string>
#include <vector>

#include "engine/core/asset_table.h"
#include "engine/render/material.h"

namespace content {

/// Adds every city and effect material to `assets` under its own name, and
/// the unit primitive meshes when the table has none of that name yet. An
/// asset already in the table is kept, so callers may run this before every
/// load; it costs a lookup per asset after the first time.
void registerCityAssets(engine::AssetTable& assets = engine::AssetTable::global());

/// The names of the materials registerCityAssets adds, in a stable order.
std::vector<std::string> cityMaterialNames();

}  // namespace content

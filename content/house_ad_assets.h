#pragma once
// The animator controller the house-ad placements of the menu run
// ("HouseAdRefresh"): a looping one-second clip whose event calls
// `refreshAds` on the holder's object. The menu is enabled under the loading
// overlay, often before the house-ad images exist; the beat lets its
// placements pick an image up within a second of it being built.

#include <memory>

#include "engine/anim/animator_controller.h"
#include "engine/core/asset_table.h"

namespace content {

inline constexpr const char* kHouseAdRefreshController = "HouseAdRefresh";

/// The controller: one state, a 1 s loop with a "refreshAds" event at 0.5 s.
std::shared_ptr<const engine::AnimatorController> houseAdRefreshController();

/// Adds the controller to `assets` unless an asset of that name is there.
void registerHouseAdAssets(engine::AssetTable& assets = engine::AssetTable::global());

}  // namespace content

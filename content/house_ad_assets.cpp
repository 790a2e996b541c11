/*
 * Builds one shared animator controller on first use and puts that same object into an asset table
 * on request, so a table emptied and filled again gets the identical controller.
 */
#include "content/house_ad_assets.h"

#include "engine/anim/animation_clip.h"

namespace content {

std::shared_ptr<const engine::AnimatorController> houseAdRefreshController() {
    static const auto controller = [] {
        // As the clip loops, the event falls at 0.5 s, 1.5 s, 2.5 s and so on.
        engine::AnimationClipDefinition clip{kHouseAdRefreshController, 1, true, {}, {{0.5f, "refreshAds", {}}}};
        engine::AnimatorControllerDefinition d{kHouseAdRefreshController, {}, {}, {}, "Refresh"};
        d.states = {{"Refresh", engine::AnimationClip::create(std::move(clip))}};
        return engine::AnimatorController::create(std::move(d));
    }();
    return controller;
}

void registerHouseAdAssets(engine::AssetTable& assets) {
    if (!assets.find<engine::AnimatorController>(kHouseAdRefreshController))
        assets.add<engine::AnimatorController>(kHouseAdRefreshController, houseAdRefreshController());
}

}  // namespace content

/*
 * Hands a house-ad placement its click address each time this object is enabled, reading it from
 * the live settings of AdController. The value is fetched at that moment, so a setting changed
 * later reaches the placement at the next enabling. A Random placement also gets the image number
 * that goes with the chosen address.
 */
#include "services/ad_place_holder_tzr.h"

#include "engine/core/property_registry.h"
#include "engine/core/random.h"
#include "services/ad_controller.h"

void AdPlaceHolder_Tzr::OnEnable() {
    PortraiteAdPlacement_Tzr* placement = myAdPlacement.get();
    if (!placement) return;
    switch (placement->thisAdType) {
        case AdPlacementType_Tzr::Left:
            placement->linkTo = AdController::LP_AdPlacement_ClickTo.get();
            break;
        case AdPlacementType_Tzr::Right:
            placement->linkTo = AdController::RP_AdPlacement_ClickTo.get();
            break;
        case AdPlacementType_Tzr::Random:
            // A draw of 7 takes the right address with image 2, a draw of 4 the left one with
            // image 1; address and image change together, so they stay a pair.
            if (engine::Random::range(0, 10) > 4) {
                placement->linkTo = AdController::RP_AdPlacement_ClickTo.get();
                placement->setRandom(2);
            } else {
                placement->linkTo = AdController::LP_AdPlacement_ClickTo.get();
                placement->setRandom(1);
            }
            break;
    }
}

void AdPlaceHolder_Tzr::refreshAds() {
    if (PortraiteAdPlacement_Tzr* placement = myAdPlacement.get()) placement->refreshAds();
}

std::span<const engine::Operation> AdPlaceHolder_Tzr::operations() const {
    static const engine::Operation ops[] = {engine::op<&AdPlaceHolder_Tzr::refreshAds>("refreshAds")};
    return ops;
}

namespace {
// The lambda runs during static initialisation for its side effect; the bool only gives it
// something to initialise.
const bool kRegistered = [] {
    engine::PropertyRegistry::global()
        .add<AdPlaceHolder_Tzr>("AdPlaceHolder_Tzr", "Behaviour")
        .field("myAdPlacement", &AdPlaceHolder_Tzr::myAdPlacement);
    return true;
}();
}  // namespace

#include "services/ad_view_scene.h"

#include "engine/core/property_registry.h"
#include "services/ad_requests.h"

// No banner manager exists yet: both requests only leave a trace.
void AdViewScene::show_Bottom(bool forceSmall) { AdRequests::record({AdRequest::Kind::ShowBottom, forceSmall}); }
void AdViewScene::hideAll() { AdRequests::record({AdRequest::Kind::HideAll, false}); }

namespace {
const bool kRegistered = [] {
    engine::PropertyRegistry::global()
        .add<AdViewScene>("AdViewScene")
        .staticField("bannerBiginningTime", AdViewScene::bannerBiginningTime);
    return true;
}();
}  // namespace

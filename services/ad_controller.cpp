#include "services/ad_controller.h"

#include "engine/core/log.h"
#include "services/ad_requests.h"

bool AdController::ShowAnyVideoAd(bool forLCLF) {
    AdRequests::record({AdRequest::Kind::Video, forLCLF});
    return false;
}

void AdController::Awake() {
    gameObject().markPersistent();
    if (instance->get() != nullptr) {
        engine::Log::info("already..!");
        return;
    }
    instance = this;
}

#include "kits/traffic/car_controller.h"

#include "engine/core/property_registry.h"

namespace {
const bool kRegistered = [] {
    engine::PropertyRegistry::global()
        .add<kits::traffic::CarController>("CarController", "Behaviour")
        .field("isRotateScriptAttached", &kits::traffic::CarController::isRotateScriptAttached)
        .field("carbody", &kits::traffic::CarController::carbody);
    return true;
}();
}  // namespace

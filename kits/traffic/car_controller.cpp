#include "kits/traffic/car_controller.h"

#include "engine/core/property_registry.h"

// Defined here so that naming the class links this file, and its registration, in.
kits::traffic::CarController::~CarController() = default;

namespace {
const bool kRegistered = [] {
    engine::PropertyRegistry::global()
        .add<kits::traffic::CarController>("CarController", "Behaviour")
        .field("isRotateScriptAttached", &kits::traffic::CarController::isRotateScriptAttached)
        .field("carbody", &kits::traffic::CarController::carbody);
    return true;
}();
}  // namespace

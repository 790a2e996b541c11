/*
 * Makes the hero reachable through the static mee and hides the aiming point, which stays off
 * until M_GameManager::startMission shows it; the latest controller to awake replaces any earlier
 * one.
 */
#include "game/player_controller.h"

#include "engine/core/property_registry.h"

void PlayerController::Awake() {
    mee = this;
    engine::setActive(shooterPoint, false);
}

namespace {
const bool kRegistered = [] {
    engine::PropertyRegistry::global()
        .add<PlayerController>("PlayerController", "Behaviour")
        .field("playerFrontPosition", &PlayerController::playerFrontPosition)
        .field("shooterPoint", &PlayerController::shooterPoint)
        .field("ringPosition", &PlayerController::ringPosition)
        .staticField("mee", PlayerController::mee);
    return true;
}();
}  // namespace

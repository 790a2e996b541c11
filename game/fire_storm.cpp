/*
 * Supplies the fire's rules to HazardTrigger, which does the catching and painting.
 */
#include "game/fire_storm.h"

#include "engine/core/property_registry.h"
#include "game/m_game_manager.h"

namespace {
// The material is named by a pointer to member, so it is read from the manager at each use.
constexpr HazardRules kFire{&M_GameManager::fireMaterial, HazardRules::Treatment::Paint, "fire_burn"};
}  // namespace

FireStorm::FireStorm() : HazardTrigger(kFire) {}

void FireStorm::Awake() { mee = this; }

namespace {
const bool kRegistered = [] {
    engine::PropertyRegistry::global().add<FireStorm>("FireStorm", "HazardTrigger").staticField("mee", FireStorm::mee);
    return true;
}();
}  // namespace

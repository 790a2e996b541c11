#include "game/ice_bergs.h"

#include "engine/core/property_registry.h"
#include "game/m_game_manager.h"

namespace {
constexpr HazardRules kIce{&M_GameManager::IceMaterial, HazardRules::Treatment::Paint, "ice_freeze"};
}  // namespace

IceBergs::IceBergs() : HazardTrigger(kIce) {}

// Defined here so that naming the class links this file, and its registration, in.
IceBergs::~IceBergs() = default;

namespace {
const bool kRegistered = [] {
    engine::PropertyRegistry::global().add<IceBergs>("IceBergs", "HazardTrigger");
    return true;
}();
}  // namespace

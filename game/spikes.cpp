/*
 * Configures the shared hazard trigger for spikes: the constructor passes it the material member
 * to use and the whirl treatment, and Awake makes the newest instance the one `mee` refers to.
 */
#include "game/spikes.h"

#include "engine/core/property_registry.h"
#include "game/m_game_manager.h"

namespace {
constexpr HazardRules kSpikes{&M_GameManager::BlackholeMaterial, HazardRules::Treatment::Whirl};
}  // namespace

Spikes::Spikes() : HazardTrigger(kSpikes) {}

void Spikes::Awake() { mee = this; }

namespace {
const bool kRegistered = [] {
    engine::PropertyRegistry::global()
        .add<Spikes>("Spikes", "HazardTrigger")
        .field("centerObject", &Spikes::centerObject)
        .staticField("mee", Spikes::mee);
    return true;
}();
}  // namespace

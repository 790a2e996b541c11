#include "game/hero_powers.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/property_registry.h"
#include "game/player_controller.h"
#include "game/power_sound.h"

std::span<const engine::Operation> HeroPowers::operations() const {
    static const engine::Operation ops[] = {
        engine::op<&HeroPowers::FireStormPower>("FireStormPower"),
        engine::op<&HeroPowers::SpikesPower>("SpikesPower"),
        engine::op<&HeroPowers::HurricanePower>("HurricanePower"),
        engine::op<&HeroPowers::BlastPower>("BlastPower"),
    };
    return ops;
}

void HeroPowers::FireStormPower() { makeInFront(fireStormEffect, "fire-storm"); }
void HeroPowers::SpikesPower() { makeInFront(spikesEffect, "spikes"); }
void HeroPowers::HurricanePower() { makeInFront(hurricaneEffect, "hurricane"); }
void HeroPowers::BlastPower() { makeInFront(blastEffect, "blast"); }

void HeroPowers::makeInFront(const std::shared_ptr<const engine::Template>& effect, const char* what) {
    if (!effect) {
        engine::Log::error(std::string("HeroPowers: no ") + what + " template");
        return;
    }
    PlayerController* player = PlayerController::mee->get();
    engine::GameObject* front = player ? player->playerFrontPosition.get() : nullptr;
    if (!front) {
        engine::Log::error(std::string("HeroPowers: no hero front position for the ") + what);
        return;
    }
    engine::GameObject& hazard = engine::instantiate(*effect);
    hazard.transform().setPosition(front->transform().position());
    PowerSound::give(hazard, what, player->transform().position());
}

namespace {
const bool kRegistered = [] {
    engine::PropertyRegistry::global()
        .add<HeroPowers>("HeroPowers", "Behaviour")
        .field("fireStormEffect", &HeroPowers::fireStormEffect)
        .field("spikesEffect", &HeroPowers::spikesEffect)
        .field("hurricaneEffect", &HeroPowers::hurricaneEffect)
        .field("blastEffect", &HeroPowers::blastEffect);
    return true;
}();
}  // namespace

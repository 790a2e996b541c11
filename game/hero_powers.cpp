/*
 * Casts four powers that differ only in their template, offset and name, through the shared
 * makeInFront. It turns an offset given in the hero's frame into a world position, makes the
 * hazard, moves it there and hands it to PowerSound. A missing template, hero or front position is
 * logged and nothing is made, because these checks come before the template is instantiated.
 */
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

void HeroPowers::FireStormPower() { makeInFront(fireStormEffect, fireStormOffset, "fire-storm"); }
void HeroPowers::SpikesPower() { makeInFront(spikesEffect, spikesOffset, "spikes"); }
void HeroPowers::HurricanePower() { makeInFront(hurricaneEffect, hurricaneOffset, "hurricane"); }
void HeroPowers::BlastPower() { makeInFront(blastEffect, blastOffset, "blast"); }

void HeroPowers::makeInFront(const std::shared_ptr<const engine::Template>& effect, engine::Vector3 offset,
                             const char* what) {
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
    // The hero's heading on the ground, so a hero on a slope still casts level.
    engine::Vector3 ahead = player->transform().forward();
    ahead.y = 0;
    // A hero facing straight up or down has almost no heading on the ground, and normalising it
    // would divide by nearly zero, so world z stands in.
    ahead = ahead.magnitude() > 1e-4f ? ahead.normalized() : engine::Vector3{0, 0, 1};
    // The heading turned a quarter to the right: facing (0, 0, 1) gives (1, 0, 0), so the offset
    // (-6.5, 0, 1) lands 6.5 to the left and 1 ahead; facing (1, 0, 0) gives (0, 0, -1).
    engine::Vector3 right{ahead.z, 0, -ahead.x};
    engine::Vector3 at = front->transform().position() + right * offset.x + ahead * offset.z;
    at.y += offset.y;
    engine::GameObject& hazard = engine::instantiate(*effect);
    hazard.transform().setPosition(at);
    PowerSound::give(hazard, what, player->transform().position());
}

namespace {
const bool kRegistered = [] {
    engine::PropertyRegistry::global()
        .add<HeroPowers>("HeroPowers", "Behaviour")
        .field("fireStormEffect", &HeroPowers::fireStormEffect)
        .field("spikesEffect", &HeroPowers::spikesEffect)
        .field("hurricaneEffect", &HeroPowers::hurricaneEffect)
        .field("blastEffect", &HeroPowers::blastEffect)
        .field("fireStormOffset", &HeroPowers::fireStormOffset)
        .field("spikesOffset", &HeroPowers::spikesOffset)
        .field("hurricaneOffset", &HeroPowers::hurricaneOffset)
        .field("blastOffset", &HeroPowers::blastOffset);
    return true;
}();
}  // namespace

/*
 * Start sets a named timer whose operation destroys the object. Separately, the `blast` operation
 * picks one piece at random, shows it and plays a launch at this object and a burst at the piece.
 */
#include "game/self_destroy.h"

#include "engine/audio/sound.h"

#include "engine/core/log.h"
#include "engine/core/property_registry.h"
#include "engine/core/random.h"

std::span<const engine::Operation> SelfDestroy::operations() const {
    static const engine::Operation ops[] = {engine::op<&SelfDestroy::DestroyThisObject>("DestroyThisObject"),
                                            engine::op<&SelfDestroy::blast>("blast")};
    return ops;
}

void SelfDestroy::Start() { invoke("DestroyThisObject", 20); }

void SelfDestroy::DestroyThisObject() { gameObject().destroy(); }

void SelfDestroy::blast() {
    // The highest index drawn below is 19, so 20 entries are the least that keeps the lookup in
    // range.
    if (blastthings.size() < 20) {
        engine::Log::error("SelfDestroy: blast needs 20 blastthings, " + engine::objectPath(gameObject()) + " has " +
                           std::to_string(blastthings.size()));
        return;
    }
    // The upper bound is exclusive, so this gives 1 to 19.
    const int r = engine::Random::range(1, 20);
    // If the chosen entry is empty, nothing is shown or heard and no other piece is tried.
    if (engine::GameObject* piece = blastthings[static_cast<std::size_t>(r)].get()) {
        piece->setActive(true);
        // Fireworks: a rocket goes up from the stand and bursts where the piece shows.
        engine::sound::at("firework_launch", transform().position(), 0.7f, 1, 80, name());
        engine::sound::at("firework_burst", piece->transform().position(), 1, 1, 80, name());
    }
}

namespace {
const bool kRegistered = [] {
    engine::PropertyRegistry::global()
        .add<SelfDestroy>("SelfDestroy", "Behaviour")
        .field("blastthings", &SelfDestroy::blastthings);
    return true;
}();
}  // namespace

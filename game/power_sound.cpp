/*
 * Gives a hazard its sounds. The static call looks the power up in a table, plays the cast at the
 * caster and adds a component holding the other three names. Start then plays the first sound and
 * sets the loop going, and OnDestroy plays the last one.
 */
#include "game/power_sound.h"

#include "engine/audio/sound.h"
#include "engine/core/asset_table.h"
#include "engine/core/game_object.h"
#include "engine/core/property_registry.h"
#include "engine/core/world.h"

namespace {

struct PowerSounds {
    std::string_view power, cast, start, loop, end;
};
constexpr PowerSounds kPowers[] = {
    {"snow-storm", "snow_cast", "", "snow_loop", "snow_end"},
    {"fire-storm", "fire_cast", "", "fire_loop", "fire_end"},
    {"spikes", "spikes_cast", "", "spikes_loop", "spikes_end"},
    {"hurricane", "hurricane_cast", "", "hurricane_loop", "hurricane_end"},
    {"blast", "blast_cast", "blast_explosion", "blast_loop", "blast_end"},
};

}  // namespace

void PowerSound::give(engine::GameObject& hazard, std::string_view power, engine::Vector3 caster) {
    for (const PowerSounds& p : kPowers) {
        if (p.power != power) continue;
        engine::sound::at(p.cast, caster + engine::Vector3{0, 1.2f, 0}, 1, 1, 30, "Hero");
        auto& sound = hazard.addComponent<PowerSound>();
        // Start reads these names, so they have to be filled in before it runs.
        sound.startSound = p.start;
        sound.loopSound = p.loop;
        sound.endSound = p.end;
        return;
    }
}

void PowerSound::Start() {
    if (!startSound.empty()) engine::sound::at(startSound, transform().position(), 1, 1, 10, name());
    auto clip = engine::AssetTable::global().find<engine::AudioClip>(loopSound);
    // A missing loop clip costs only the loop: the start sound has already played and the end
    // sound doesn't depend on it.
    if (!clip) return;
    auto& source = engine::addLoopingSource(gameObject(), clip,
                                            {.volume = 0.6f, .priority = 60, .minDistance = 4, .maxDistance = 70});
    // The check keeps a source that is already playing from being started again from the
    // beginning.
    if (!source.isPlaying() && source.isActiveAndEnabled()) source.Play();
    m_loop = &source;
}

void PowerSound::OnDestroy() {
    engine::World* world = gameObject().world();
    // While a scene unloads its hazards are destroyed too, and without this test each would sound
    // its ending.
    if (endSound.empty() || !world || world->unloadingScene()) return;
    engine::sound::at(endSound, transform().position(), 0.9f, 1, 60, name());
}

namespace {
const bool kRegistered = [] {
    engine::PropertyRegistry::global()
        .add<PowerSound>("PowerSound", "Behaviour")
        .field("startSound", &PowerSound::startSound)
        .field("loopSound", &PowerSound::loopSound)
        .field("endSound", &PowerSound::endSound);
    return true;
}();
}  // namespace

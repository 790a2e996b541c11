#include "engine/audio/sound.h"

#include <algorithm>
#include <string>
#include <utility>

#include "engine/core/world.h"

namespace engine::sound {

namespace {
// What every cue names, played in the current world (none: silent).
void play(SoundCue cue, std::string_view clip, float volume, float pitch, int priority, std::string_view from) {
    World* world = World::currentOrNull();
    if (!world) return;
    cue.clip = std::string(clip);
    cue.volume = volume;
    cue.pitch = pitch;
    cue.priority = priority;
    cue.from = std::string(from);
    world->subsystem<AudioSystem>().play(cue);
}
}  // namespace

void at(std::string_view clip, Vector3 position, float volume, float pitch, int priority, std::string_view from,
        float minDistance) {
    SoundCue cue;
    cue.position = position;
    cue.minDistance = minDistance;
    cue.maxDistance = std::max(60.0f, minDistance * 4);
    play(std::move(cue), clip, volume, pitch, priority, from);
}

void flat(std::string_view clip, float volume, float pitch, AudioGroup group, std::string_view from) {
    SoundCue cue;
    cue.spatial = false;
    cue.group = group;
    // The player's own taps are never the ones stolen.
    play(std::move(cue), clip, volume, pitch, 64, from);
}

}  // namespace engine::sound

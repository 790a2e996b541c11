#include "engine/audio/sound.h"

#include <algorithm>
#include <string>

#include "engine/core/world.h"

namespace engine::sound {

void at(std::string_view clip, Vector3 position, float volume, float pitch, int priority, std::string_view from,
        float minDistance) {
    World* world = World::currentOrNull();
    if (!world) return;
    SoundCue cue;
    cue.clip = std::string(clip);
    cue.position = position;
    cue.volume = volume;
    cue.pitch = pitch;
    cue.priority = priority;
    cue.from = std::string(from);
    cue.minDistance = minDistance;
    cue.maxDistance = std::max(60.0f, minDistance * 4);
    world->subsystem<AudioSystem>().play(cue);
}

void flat(std::string_view clip, float volume, float pitch, AudioGroup group, std::string_view from) {
    World* world = World::currentOrNull();
    if (!world) return;
    SoundCue cue;
    cue.clip = std::string(clip);
    cue.spatial = false;
    cue.group = group;
    cue.volume = volume;
    cue.pitch = pitch;
    cue.priority = 64;  // the player's own taps are never the ones stolen
    cue.from = std::string(from);
    world->subsystem<AudioSystem>().play(cue);
}

}  // namespace engine::sound

/*
 * Registers the listener with its world's audio system when enabled and removes it when disabled;
 * without a world, both do nothing.
 */
#include "engine/audio/audio_listener.h"

#include "engine/audio/audio_system.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"

namespace engine {

void AudioListener::onEnabled() {
    if (World* world = gameObject().world()) world->subsystem<AudioSystem>().addListener(*this);
}

void AudioListener::onDisabled() {
    if (World* world = gameObject().world()) world->subsystem<AudioSystem>().removeListener(*this);
}

}  // namespace engine

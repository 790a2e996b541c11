#pragma once
// Sounds with no source object of their own, played in the current world by
// clip name: a shot at the muzzle, an impact where it landed, a tap on a
// button. A name no clip has is silent (the play is still journaled), so code
// can name sounds a content folder may lack.

#include <string_view>

#include "engine/audio/audio_system.h"

namespace engine::sound {

/// A world sound at `position` (effects group: held while paused).
/// `minDistance`: how far it stays at full volume (the hero's own sounds
/// reach the camera whole).
void at(std::string_view clip, Vector3 position, float volume = 1, float pitch = 1, int priority = 128,
        std::string_view from = {}, float minDistance = 2);
/// A sound heard the same everywhere, in `group` (the interface by default).
void flat(std::string_view clip, float volume = 1, float pitch = 1, AudioGroup group = AudioGroup::Interface,
          std::string_view from = {});

}  // namespace engine::sound

#pragma once
// The game's sounds: every WAV or Ogg Vorbis file under content/data/sounds/
// becomes an AudioClip named after its file ("sounds/pistol_shot.wav" is
// "pistol_shot"), so scene files, templates and code find it by that name. A
// file that does not decode is an error line naming it; the rest load. With
// both, the .ogg wins (a designer's file over the synthesiser's).

#include <string>
#include <vector>

#include "engine/core/asset_table.h"

namespace content {

/// Adds every sound to `assets` (decoded once per process; later calls only
/// put back what a cleared table lost).
void registerSoundAssets(engine::AssetTable& assets = engine::AssetTable::global());

/// The names of the sounds, sorted.
std::vector<std::string> soundNames();

/// Forgets the decoded sounds (tests that change the content folder).
void clearSoundCache();

}  // namespace content

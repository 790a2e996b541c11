/*
 * Keeps two music loops and moves their volumes every frame. Awake creates both silent, and Update
 * works out from the mission flag and the game-over page which one should be heard, then steps
 * each towards its target. Nothing in this class clears the flag once a mission has started.
 */
#include "game/sound_track.h"

#include <algorithm>

#include "engine/core/asset_table.h"
#include "engine/core/game_object.h"
#include "engine/core/property_registry.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "game/m_game_manager.h"
#include "progression/game_over.h"

namespace {

// The loop sits on a child object of its own. A missing clip gives an empty reference, which
// fadeTo skips, so that track stays silent.
engine::Ref<engine::AudioSource> addLoop(engine::GameObject& on, const std::string& name, const char* objectName) {
    auto clip = engine::AssetTable::global().find<engine::AudioClip>(name);
    if (!clip) return {};
    engine::GameObject& holder = on.world()->createObject(objectName, &on.transform());
    return &engine::addLoopingSource(
        holder, clip,
        {.volume = 0, .priority = 0, .playOnAwake = false, .spatial = false, .group = engine::AudioGroup::Music});
}

// Towards `target` by at most `step`; starts the loop when it is heard, stops it when silent.
void fadeTo(engine::AudioSource* source, float target, float step) {
    if (!source) return;
    float v = source->volume();
    // The clamp stops the volume exactly on the target, so a fade down does reach 0 and the loop
    // gets stopped below.
    v = v < target ? std::min(target, v + step) : std::max(target, v - step);
    source->setVolume(v);
    if (v > 0 && !source->isPlaying() && source->isActiveAndEnabled()) source->Play();
    if (v <= 0 && source->isPlaying()) source->Stop();
}

}  // namespace

void SoundTrack::Awake() {
    m_menu = addLoop(gameObject(), menuMusic, "Menu Music");
    m_missionLoop = addLoop(gameObject(), missionMusic, "Mission Music");
}

bool SoundTrack::playingMission() const {
    if (!m_mission) return false;
    // Without a manager or a page there is nothing to end the mission, so it counts as still
    // playing.
    M_GameManager* manager = M_GameManager::mee->get();
    GameOver* page = manager ? manager->GameOverPage.get() : nullptr;
    return !(page && page->gameObject().activeInHierarchy());
}

void SoundTrack::Update() {
    // At volume 0.7 and fade 1, a frame of 0.02 s moves the volume by 0.014. A fade of 0 or less
    // would break the division, so the step becomes the whole volume and the change takes one
    // frame.
    float step = fade > 0 ? engine::Time::unscaledDeltaTime() * volume / fade : volume;
    bool mission = playingMission();
    // After the mission's end the page has the stage: no music until the menu is back.
    fadeTo(m_menu.get(), m_mission ? 0.0f : volume, step);
    fadeTo(m_missionLoop.get(), mission ? volume : 0.0f, step);
}

namespace {
const bool kRegistered = [] {
    engine::PropertyRegistry::global()
        .add<SoundTrack>("SoundTrack", "Behaviour")
        .field("menuMusic", &SoundTrack::menuMusic)
        .field("missionMusic", &SoundTrack::missionMusic)
        .field("volume", &SoundTrack::volume)
        .field("fade", &SoundTrack::fade);
    return true;
}();
}  // namespace

#pragma once
// The music: the menu's loop on the menu, the mission's loop from the start
// of a mission until its game-over page opens, each fading into the other
// over a second. Music follows frame time, so it plays on while the game is
// paused. The mission manager brings one along.

#include <string>

#include "engine/audio/audio_source.h"
#include "engine/core/behaviour.h"
#include "engine/core/handle.h"

class SoundTrack : public engine::Behaviour {
public:
    std::string menuMusic = "music_menu";
    std::string missionMusic = "music_mission";
    float volume = 0.7f;
    /// Seconds a fade takes.
    float fade = 1;

    /// The mission began (its music takes over).
    void missionStarted() { m_mission = true; }
    bool playingMission() const;

    void Awake() override;
    void Update() override;
    std::string typeName() const override { return "SoundTrack"; }

private:
    engine::Ref<engine::AudioSource> m_menu, m_missionLoop;
    bool m_mission = false;
};

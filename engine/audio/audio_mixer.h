#pragma once
// The mixer's settings: a volume for each group, a master volume and a mute
// (the window losing focus, the page hidden). Every voice is heard at its own
// volume × its distance fade × its group's volume × master, or not at all
// while muted.

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/audio/audio_group.h"

namespace engine {

class AudioMixer {
public:
    /// 0..1; other values are clamped (non-finite ones taken as 1, the default).
    void setVolume(AudioGroup group, float volume) { m_volumes[index(group)] = clampVolume(volume); }
    float volume(AudioGroup group) const { return m_volumes[index(group)]; }
    void setMasterVolume(float volume) { m_master = clampVolume(volume); }
    float masterVolume() const { return m_master; }
    void setMuted(bool muted) { m_muted = muted; }
    bool muted() const { return m_muted; }

    /// What a voice of that group at `volume` is multiplied by in the mix.
    float gain(AudioGroup group) const { return m_muted ? 0.0f : m_volumes[index(group)] * m_master; }

private:
    static std::size_t index(AudioGroup g) { return static_cast<std::size_t>(g); }
    static float clampVolume(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 1.0f; }
    std::array<float, 3> m_volumes{1, 1, 1};
    float m_master = 1;
    bool m_muted = false;
};

}  // namespace engine

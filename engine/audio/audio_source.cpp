#include "engine/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_system.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {

void AudioSource::setVolume(float volume) { m_volume = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f; }

double AudioSource::now() const {
    World* world = gameObject().world();
    return world ? world->time() : 0.0;
}

void AudioSource::Play() {
    if (!isLive()) {
        Log::error("AudioSource on \"" + name() + "\" is not active and enabled: nothing played");
        return;
    }
    if (!clip) {
        Log::error("AudioSource on \"" + name() + "\" has no clip: nothing played");
        return;
    }
    m_playing = true;
    m_startTime = now();
    m_length = clip->length();
    gameObject().world()->subsystem<AudioSystem>().record({m_startTime, name(), clip->name(), m_volume, loop});
}

void AudioSource::Stop() { m_playing = false; }

bool AudioSource::isPlaying() const {
    if (!m_playing) return false;
    return loop || now() - m_startTime < m_length;
}

double AudioSource::playbackTime() const {
    if (!isPlaying()) return 0;
    const double t = now() - m_startTime;
    return loop && m_length > 0 ? std::fmod(t, m_length) : t;
}

void AudioSource::onEnabled() {
    if (playOnAwake && clip) Play();
}

void AudioSource::onDisabled() { m_playing = false; }

}  // namespace engine

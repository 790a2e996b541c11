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

bool AudioSource::canPlay(const AudioClip* c) const {
    if (!isLive()) {
        Log::error("AudioSource on \"" + name() + "\" is not active and enabled: nothing played");
        return false;
    }
    if (!c) {
        Log::error("AudioSource on \"" + name() + "\" has no clip: nothing played");
        return false;
    }
    return true;
}

void AudioSource::Play() {
    if (!canPlay(clip.get())) return;
    m_playing = true;
    m_startTime = now();
    m_length = clip->length();
    gameObject().world()->subsystem<AudioSystem>().record({m_startTime, name(), clip->name(), m_volume, loop, false});
}

void AudioSource::PlayOneShot(const std::shared_ptr<const AudioClip>& shot, float volumeScale) {
    if (!canPlay(shot.get())) return;
    const double start = now();
    m_oneShotsEnd = std::max(m_oneShotsEnd, start + shot->length());
    const float scale = std::isfinite(volumeScale) ? volumeScale : 0.0f;
    const float volume = std::clamp(m_volume * scale, 0.0f, 1.0f);
    gameObject().world()->subsystem<AudioSystem>().record({start, name(), shot->name(), volume, false, true});
}

void AudioSource::Stop() {
    m_playing = false;
    m_oneShotsEnd = 0;
}

bool AudioSource::isPlaying() const {
    const double t = now();
    if (t < m_oneShotsEnd) return true;
    if (!m_playing) return false;
    return loop || t - m_startTime < m_length;
}

double AudioSource::playbackTime() const {
    if (!m_playing) return 0;
    const double t = now() - m_startTime;
    if (loop) return m_length > 0 ? std::fmod(t, m_length) : 0;
    return t < m_length ? t : 0;
}

void AudioSource::onEnabled() {
    if (playOnAwake && clip) Play();
}

void AudioSource::onDisabled() { Stop(); }

}  // namespace engine

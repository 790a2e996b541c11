/*
 * Starts and stops sounds through the world's audio system, while working out playing state and
 * position from the clock. PlayFrom stores a start time and a length that isPlaying and
 * playbackTime later compare with now(). One-shots are tracked apart, by the latest end time among
 * them. Enabling may start the clip, and disabling stops everything.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/audio/audio_system.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {

void AudioSource::setVolume(float volume) { m_volume = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f; }

// The lower bound keeps pitch above zero, since playback lengths are divided by it.
void AudioSource::setPitch(float pitch) { m_pitch = std::isfinite(pitch) ? std::clamp(pitch, 0.1f, 4.0f) : 1.0f; }

double AudioSource::now() const {
    World* world = gameObject().world();
    if (!world) return 0.0;
    // Effects use scaled time, so they stand still at time scale 0; the other groups keep running.
    return group == AudioGroup::Effects ? world->time() : world->unscaledTime();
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

void AudioSource::Play() { PlayFrom(0); }

void AudioSource::PlayFrom(double seconds) {
    if (!canPlay(clip.get())) return;
    double length = clip->length();
    double offset = std::isfinite(seconds) && seconds > 0 ? seconds : 0;
    // Wraps the offset into the loop: 7 s into a 3 s clip starts at 1 s. The length check avoids
    // fmod by zero.
    if (loop && length > 0) offset = std::fmod(offset, length);
    if (!loop && offset >= length) offset = length;
    m_playing = true;
    m_length = length / m_pitch;
    // Backdates the start to fit the offset: a 6 s clip at pitch 2 from 2 s lasts 3 s and counts
    // as begun 1 s ago.
    m_startTime = now() - offset / m_pitch;
    AudioSystem& audio = gameObject().world()->subsystem<AudioSystem>();
    audio.record({now(), name(), clip->name(), m_volume, loop, false});
    audio.startVoice(*this, clip, m_volume, loop, false, offset);
}

void AudioSource::PlayOneShot(const std::shared_ptr<const AudioClip>& shot, float volumeScale) {
    if (!canPlay(shot.get())) return;
    const double start = now();
    // Keeps the latest end, so a short shot does not cut off a longer one still sounding.
    m_oneShotsEnd = std::max(m_oneShotsEnd, start + shot->length() / m_pitch);
    const float scale = std::isfinite(volumeScale) ? volumeScale : 0.0f;
    const float volume = std::clamp(m_volume * scale, 0.0f, 1.0f);
    AudioSystem& audio = gameObject().world()->subsystem<AudioSystem>();
    audio.record({start, name(), shot->name(), volume, false, true});
    audio.startVoice(*this, shot, volume, false, true, 0);
}

void AudioSource::Stop() {
    m_playing = false;
    m_oneShotsEnd = 0;
    if (World* world = gameObject().world())
        if (AudioSystem* audio = world->findSubsystem<AudioSystem>()) audio->forget(*this);
}

bool AudioSource::isPlaying() const {
    const double t = now();
    if (t < m_oneShotsEnd) return true;
    if (!m_playing) return false;
    return loop || t - m_startTime < m_length;
}

double AudioSource::playbackTime() const {
    if (!m_playing) return 0;
    const double t = (now() - m_startTime) * m_pitch, length = m_length * m_pitch;
    if (loop) return length > 0 ? std::fmod(t, length) : 0;
    // A finished clip reports 0, not its length.
    return t < length ? t : 0;
}

void AudioSource::onEnabled() {
    // Runs on every enable, and since disabling stops the source, the clip restarts from its
    // beginning.
    if (playOnAwake && clip) Play();
}

void AudioSource::onDisabled() { Stop(); }

// Configures the source without calling Play itself; pitch is not among the settings and keeps its
// default.
AudioSource& addLoopingSource(GameObject& object, std::shared_ptr<const AudioClip> clip, const LoopSettings& settings) {
    auto& source = object.addComponent<AudioSource>();
    source.clip = std::move(clip);
    source.loop = true;
    source.playOnAwake = settings.playOnAwake;
    source.group = settings.group;
    source.spatial = settings.spatial;
    source.priority = settings.priority;
    source.setVolume(settings.volume);
    source.minDistance = settings.minDistance;
    source.maxDistance = settings.maxDistance;
    return source;
}

}  // namespace engine

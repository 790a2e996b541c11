/*
 * Turns play requests into a list of voices and works out how each one is heard. play() and
 * startVoice() append a voice stamped with its group's clock, and update() then moves it on by the
 * time elapsed since that stamp. update() takes the listener first, then refreshes the voices and
 * drops ended ones, and only then ranks the survivors, because the ranking needs the gains just
 * computed. Voices point at their source without owning it and update() reads through that
 * pointer, so forget() has to run before a source is destroyed.
 */
#include "engine/audio/audio_system.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/core/asset_table.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"

namespace engine {

namespace {

// Full up to minDistance, then minDistance / d (the inverse law, as a point
// source falls off), faded to nothing over the last fifth before maxDistance.
float distanceGain(float d, float minDistance, float maxDistance) {
    // The 0.01 floor keeps a zero minDistance from making near / d zero at every distance.
    float near = std::max(minDistance, 0.01f);
    // With far no smaller than near, equal limits return at the next line or skip the fade, so its
    // divisor is never zero.
    float far = std::max(maxDistance, near);
    if (d >= far) return 0;
    float g = d <= near ? 1.0f : near / d;
    // For limits 2 and 60 the fade starts at 48.4: at 10 the gain is 0.2, at 50 it is 0.04 × 10 /
    // 11.6, about 0.034.
    float fadeFrom = far - 0.2f * (far - near);
    if (d > fadeFrom) g *= (far - d) / (far - fadeFrom);
    return g;
}

}  // namespace

void AudioSystem::record(AudioPlay play) {
    ++m_total;
    // Must come before the push, which moves the play's strings away.
    if (onPlay) onPlay(play);
    if (m_plays.size() == kMaxKept) m_plays.pop_front();
    m_plays.push_back(std::move(play));
}

double AudioSystem::clock(AudioGroup group) const {
    return group == AudioGroup::Effects ? m_world.time() : m_world.unscaledTime();
}

bool AudioSystem::play(const SoundCue& cue) {
    // The finite test comes first because std::clamp passes a NaN through.
    float volume = std::isfinite(cue.volume) ? std::clamp(cue.volume, 0.0f, 1.0f) : 0.0f;
    // Recorded before the lookup, so a cue with an unknown clip is journaled too. The time is game
    // time whatever the cue's group.
    record({m_world.time(), cue.from, cue.clip, volume, false, true});
    auto clip = AssetTable::global().find<AudioClip>(cue.clip);
    if (!clip) return false;
    AudioVoice v;
    v.id = m_nextVoice++;
    v.clip = std::move(clip);
    v.group = cue.group;
    v.oneShot = true;
    v.spatial = cue.spatial;
    v.volume = volume;
    v.pitch = std::isfinite(cue.pitch) ? std::clamp(cue.pitch, 0.1f, 4.0f) : 1.0f;
    v.priority = cue.priority;
    v.minDistance = cue.minDistance;
    v.maxDistance = cue.maxDistance;
    v.position = cue.position;
    v.lastClock = clock(cue.group);
    m_voices.push_back(std::move(v));
    return true;
}

void AudioSystem::startVoice(const AudioSource& source, std::shared_ptr<const AudioClip> clip, float volume, bool loop,
                             bool oneShot, double offset) {
    // A new main voice replaces the source's previous one, while its one-shots play on.
    if (!oneShot)
        std::erase_if(m_voices, [&](const AudioVoice& v) { return v.source == &source && !v.oneShot; });
    AudioVoice v;
    v.id = m_nextVoice++;
    v.source = &source;
    v.clip = std::move(clip);
    v.group = source.group;
    v.loop = loop;
    v.oneShot = oneShot;
    v.spatial = source.spatial;
    v.volume = volume;
    v.pitch = source.pitch();
    v.priority = source.priority;
    v.minDistance = source.minDistance;
    v.maxDistance = source.maxDistance;
    v.position = source.gameObject().transform().position();
    v.clipTime = offset;
    v.lastClock = clock(source.group);
    m_voices.push_back(std::move(v));
}

void AudioSystem::forget(const AudioSource& source) {
    std::erase_if(m_voices, [&](const AudioVoice& v) { return v.source == &source; });
}

void AudioSystem::addListener(const AudioListener& listener) {
    // Removing first keeps one entry per listener and moves a re-added one to the back, where
    // update() looks.
    removeListener(listener);
    m_listeners.push_back(&listener);
}

void AudioSystem::removeListener(const AudioListener& listener) { std::erase(m_listeners, &listener); }

bool AudioSystem::clipPlaying(std::string_view clipName) const {
    return std::any_of(m_voices.begin(), m_voices.end(),
                       [&](const AudioVoice& v) { return v.clip && v.clip->name() == clipName; });
}

void AudioSystem::update() {
    if (!m_listeners.empty()) {
        // The listener added last is the one heard from; when it is removed, the one before it
        // takes over.
        const Transform& t = m_listeners.back()->gameObject().transform();
        m_listenerPosition = t.position();
        m_listenerRotation = t.rotation();
    } else {
        m_listenerPosition = {};
        m_listenerRotation = {};
    }
    const Quaternion toListener = m_listenerRotation.inverse();
    const bool paused = m_world.timeScale() == 0;

    // Survivors slide down over ended voices in place, so the list stays oldest first without a
    // second vector.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < m_voices.size(); ++i) {
        AudioVoice& v = m_voices[i];
        if (const AudioSource* s = v.source) {
            v.position = s->gameObject().transform().position();
            v.pitch = s->pitch();
            // One-shots follow the source's position and pitch but keep the volume they started
            // with.
            if (!v.oneShot) v.volume = s->volume();
        }
        double now = clock(v.group);
        // Clock time times pitch: 0.5 s at pitch 2 moves the clip on by 1 s.
        v.clipTime += (now - v.lastClock) * v.pitch;
        v.lastClock = now;
        double length = v.clip->length();
        if (v.loop) {
            // fmod keeps the overshoot, even of several laps: 5.5 s into a 2 s loop becomes 1.5 s.
            if (length > 0 && v.clipTime >= length) v.clipTime = std::fmod(v.clipTime, length);
        } else if (v.clipTime >= length) {
            continue;  // ended
        }
        v.paused = paused && v.group == AudioGroup::Effects;
        float gain = v.volume * m_mixer.gain(v.group);
        if (v.spatial) {
            Vector3 offset = v.position - m_listenerPosition;
            gain *= distanceGain(offset.magnitude(), v.minDistance, v.maxDistance);
            v.direction = (toListener * offset).normalized();
        } else {
            v.direction = {};
        }
        v.gain = gain;
        if (kept != i) m_voices[kept] = std::move(v);
        ++kept;
    }
    m_voices.resize(kept);

    // Indices are sorted rather than voices, so m_voices keeps its age order.
    m_order.resize(kept);
    for (std::size_t i = 0; i < kept; ++i) m_order[i] = i;
    std::sort(m_order.begin(), m_order.end(), [&](std::size_t a, std::size_t b) {
        const AudioVoice &x = m_voices[a], &y = m_voices[b];
        if (x.priority != y.priority) return x.priority < y.priority;
        if (x.gain != y.gain) return x.gain > y.gain;
        // Ids are unique, so the order is total and ties don't flip between frames, which
        // std::sort alone would not promise.
        return x.id < y.id;
    });
    int slots = m_maxVoices;
    for (std::size_t i : m_order) {
        AudioVoice& v = m_voices[i];
        // A voice too faint to hear takes no slot, so a less important but louder one can have it.
        v.audible = v.gain > 1e-4f && slots > 0;
        if (v.audible) --slots;
    }
}

}  // namespace engine

#pragma once
// Audio sources: play a clip from an object.
//
// Play() starts the clip on the source's group clock (game time for effects,
// so a paused game holds the sound; frame time for music and the interface)
// and records the play in the world's AudioSystem, which mixes it. The source
// is playing for the clip's length (divided by its pitch), or until Stop()
// when it loops. A source that stops being live (disabled, its object
// deactivated or destroyed) stops, one-shots included. With playOnAwake, the
// source plays each time it becomes live. Playing a source that is not live,
// or has no clip, is an error line and plays nothing.
//
// A spatial source is heard from its object's position: full volume up to
// minDistance, falling as minDistance / distance beyond it, silent from
// maxDistance on. A source that is not spatial (music, the interface) is heard
// the same everywhere. Priority 0 is the most important, 256 the least: when
// more voices play than the mixer's cap, the least important and then the
// quietest (the farthest) are held silent.

#include <memory>
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_group.h"
#include "engine/core/enableable.h"

namespace engine {

class AudioSource : public Enableable {
public:
    AudioSource() = default;

    std::shared_ptr<const AudioClip> clip;
    bool loop = false;
    bool playOnAwake = true;
    AudioGroup group = AudioGroup::Effects;
    bool spatial = true;
    float minDistance = 2;
    float maxDistance = 60;
    int priority = 128;

    /// 0..1; other values are clamped (non-finite ones taken as 0).
    float volume() const { return m_volume; }
    void setVolume(float volume);
    /// Playback speed and pitch together, 0.1..4 (clamped; non-finite: 1). Takes
    /// effect on what plays at once (a car's engine follows its speed).
    float pitch() const { return m_pitch; }
    void setPitch(float pitch);

    void Play();
    /// Play() from `seconds` into the clip (wrapped for a loop), so a crowd of
    /// sources on one loop does not sound in step.
    void PlayFrom(double seconds);
    /// Plays `clip` once over whatever the source plays, at volume × volumeScale
    /// (clamped to 0..1); the source's own clip and loop are untouched. The
    /// source counts as playing until the longest one-shot ends. Recorded like Play.
    void PlayOneShot(const std::shared_ptr<const AudioClip>& clip, float volumeScale = 1);
    /// Stops the clip and every one-shot.
    void Stop();
    bool isPlaying() const;
    /// Seconds into the clip (0 when not playing).
    double playbackTime() const;

    std::string typeName() const override { return "AudioSource"; }

protected:
    void onEnabled() override;
    void onDisabled() override;

private:
    friend class AudioSystem;
    double now() const;
    bool canPlay(const AudioClip* clip) const;
    float m_volume = 1;
    float m_pitch = 1;
    bool m_playing = false;
    double m_startTime = 0;   // on the group's clock, moved back by a PlayFrom offset
    double m_length = 0;      // of the clip, in seconds of the clock
    double m_oneShotsEnd = 0;  // the group clock's time the last one-shot ends
};

class GameObject;

/// How a looping source sounds; what is left out keeps a source's defaults.
struct LoopSettings {
    float volume = 1;
    int priority = 128;
    float minDistance = 2;
    float maxDistance = 60;
    bool playOnAwake = true;
    bool spatial = true;
    AudioGroup group = AudioGroup::Effects;
};

/// A source looping `clip` added to `object`, set up as `settings` say. It is
/// given its clip after it joined, so it does not start there: the caller plays it.
AudioSource& addLoopingSource(GameObject& object, std::shared_ptr<const AudioClip> clip, const LoopSettings& settings);

}  // namespace engine

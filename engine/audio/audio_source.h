#pragma once
// Audio sources: play a clip from an object.
//
// Play() starts the clip at the current game time and records the play in the
// world's AudioSystem. The source is playing for the clip's length of game
// time (so a paused game, time scale 0, holds the sound), or until Stop() when
// it loops. A source that stops being live (disabled, its object deactivated
// or destroyed) stops, one-shots included. With playOnAwake, the source plays
// each time it becomes live. Playing a source that is not live, or has no
// clip, is an error line and plays nothing.

#include <memory>
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/core/enableable.h"

namespace engine {

class AudioSource : public Enableable {
public:
    AudioSource() = default;

    std::shared_ptr<const AudioClip> clip;
    bool loop = false;
    bool playOnAwake = true;

    /// 0..1; other values are clamped (non-finite ones taken as 0).
    float volume() const { return m_volume; }
    void setVolume(float volume);

    void Play();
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
    double now() const;
    bool canPlay(const AudioClip* clip) const;
    float m_volume = 1;
    bool m_playing = false;
    double m_startTime = 0;
    double m_length = 0;
    double m_oneShotsEnd = 0;  // game time the last one-shot ends
};

}  // namespace engine

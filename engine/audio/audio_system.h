#pragma once
// The world's audio: the journal of every play, and the voices the mix is made
// of. Nothing here makes a sound: present/ opens OpenAL and plays what
// voices() says after each frame (or renders it into a WAV headless).
//
// A voice is one play of a clip: a source's Play (one voice a source, replaced
// by the next Play), each of its one-shots, or a cue played at a point with
// play(). update(), run at the end of every frame, moves each voice on its
// group's clock (× its pitch), drops the ones that ended or whose source
// stopped, follows its source's position, pitch and volume, and works out what
// the listener hears: its gain (volume × distance fade × the mixer) and its
// direction from the listener. Then the cap: at most maxVoices() voices are
// audible, chosen by priority (lower first), then by gain (the nearer and
// louder first), then the older first; the others are held silent but go on
// in time, so a voice that wins its place back is heard where it should be.
// Effects are paused while the time scale is 0.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_group.h"
#include "engine/audio/audio_mixer.h"
#include "engine/core/math.h"
#include "engine/core/subsystem.h"

namespace engine {

class World;
class AudioSource;
class AudioListener;

/// One AudioSource::Play or PlayOneShot, or one cue.
struct AudioPlay {
    double time = 0;          // game clock when it started
    std::string objectName;   // the source's object, or who played the cue
    std::string clipName;
    float volume = 1;
    bool loop = false;
    bool oneShot = false;
};

/// A sound played at a point (or everywhere, when not spatial) with no source
/// object of its own: a shot, an impact, a tap. The clip is found by name
/// among the AudioClip assets.
struct SoundCue {
    std::string clip;
    Vector3 position;
    bool spatial = true;
    AudioGroup group = AudioGroup::Effects;
    float volume = 1;
    float pitch = 1;
    int priority = 128;
    float minDistance = 2;
    float maxDistance = 60;
    std::string from;  // journaled as the play's object
};

struct AudioVoice {
    std::uint64_t id = 0;
    const AudioSource* source = nullptr;  // null for a cue
    std::shared_ptr<const AudioClip> clip;
    AudioGroup group = AudioGroup::Effects;
    bool loop = false;
    bool oneShot = false;
    bool spatial = true;
    float volume = 1;
    float pitch = 1;
    int priority = 128;
    float minDistance = 2, maxDistance = 60;
    Vector3 position;
    double clipTime = 0;  // seconds into the clip
    double lastClock = 0;
    // What update() worked out:
    float gain = 0;       // as heard, mixer included
    Vector3 direction;    // from the listener, in its own axes (x right, y up, z ahead); zero for 2D
    bool audible = false;
    bool paused = false;
};

class AudioSystem : public Subsystem {
public:
    /// The journal keeps the latest kMaxKept plays; totalPlays() counts them all.
    static constexpr std::size_t kMaxKept = 4096;
    static constexpr int kDefaultMaxVoices = 32;

    explicit AudioSystem(World& world) : m_world(world) {}

    const std::deque<AudioPlay>& plays() const { return m_plays; }
    std::size_t totalPlays() const { return m_total; }
    void clear() { m_plays.clear(); }
    void record(AudioPlay play);
    /// Told of every play as it is recorded (a run rendered to a file logs them).
    std::function<void(const AudioPlay&)> onPlay;

    /// Plays a cue; false (journaled all the same) when no clip has its name.
    bool play(const SoundCue& cue);

    AudioMixer& mixer() { return m_mixer; }
    const AudioMixer& mixer() const { return m_mixer; }
    int maxVoices() const { return m_maxVoices; }
    /// At least 1.
    void setMaxVoices(int voices) { m_maxVoices = voices > 0 ? voices : 1; }

    /// Every voice, oldest first, as the last update() left them.
    const std::vector<AudioVoice>& voices() const { return m_voices; }
    /// True while a voice of a clip of that name plays (held silent or not).
    bool clipPlaying(std::string_view clipName) const;
    /// See the class comment. Runs at the end of every frame; callable at any time.
    void update();
    void endOfFrame() override { update(); }

    /// The listener's world position and rotation, as of the last update().
    Vector3 listenerPosition() const { return m_listenerPosition; }
    Quaternion listenerRotation() const { return m_listenerRotation; }

    // For AudioSource and AudioListener.
    void startVoice(const AudioSource& source, std::shared_ptr<const AudioClip> clip, float volume, bool loop,
                    bool oneShot, double offset);
    void forget(const AudioSource& source);
    void addListener(const AudioListener& listener);
    void removeListener(const AudioListener& listener);

private:
    double clock(AudioGroup group) const;

    World& m_world;
    std::deque<AudioPlay> m_plays;
    std::size_t m_total = 0;
    AudioMixer m_mixer;
    int m_maxVoices = kDefaultMaxVoices;
    std::vector<AudioVoice> m_voices;
    std::uint64_t m_nextVoice = 1;
    std::vector<const AudioListener*> m_listeners;
    Vector3 m_listenerPosition;
    Quaternion m_listenerRotation;
    std::vector<std::size_t> m_order;  // kept to spare a frame's allocation
};

}  // namespace engine

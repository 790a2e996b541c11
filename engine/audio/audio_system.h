#pragma once
// The world's audio: for now a journal of every play, in the order they
// happened, which tests and the scenario driver read. The window will mix
// the same plays into sound.

#include <cstddef>
#include <deque>
#include <string>

#include "engine/core/subsystem.h"

namespace engine {

/// One AudioSource::Play or PlayOneShot.
struct AudioPlay {
    double time = 0;          // game clock when it started
    std::string objectName;   // the source's object
    std::string clipName;
    float volume = 1;
    bool loop = false;
    bool oneShot = false;
};

class AudioSystem : public Subsystem {
public:
    /// The journal keeps the latest kMaxKept plays; totalPlays() counts them all.
    static constexpr std::size_t kMaxKept = 4096;

    const std::deque<AudioPlay>& plays() const { return m_plays; }
    std::size_t totalPlays() const { return m_total; }
    void clear() { m_plays.clear(); }

    void record(AudioPlay play);

private:
    std::deque<AudioPlay> m_plays;
    std::size_t m_total = 0;
};

}  // namespace engine

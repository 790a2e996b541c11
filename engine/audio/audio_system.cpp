#include "engine/audio/audio_system.h"

namespace engine {

void AudioSystem::record(AudioPlay play) {
    ++m_total;
    if (m_plays.size() == kMaxKept) m_plays.pop_front();
    m_plays.push_back(std::move(play));
}

}  // namespace engine

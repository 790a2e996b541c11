#include "engine/audio/audio_clip.h"

#include <cmath>
#include <stdexcept>

namespace engine {

AudioClip::AudioClip(std::string name, double lengthSeconds) : m_name(std::move(name)), m_length(lengthSeconds) {
    if (!std::isfinite(lengthSeconds) || lengthSeconds < 0)
        throw std::invalid_argument("audio clip \"" + m_name + "\" needs a finite length of 0 s or more");
}

}  // namespace engine

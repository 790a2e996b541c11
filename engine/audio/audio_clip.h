#pragma once
// Audio clips: named sounds of a known length, shared as
// std::shared_ptr<const AudioClip>. No samples are held yet; the length is
// what the headless game needs (how long a source plays).

#include <string>

namespace engine {

class AudioClip {
public:
    /// `lengthSeconds` must be finite and 0 or more, else std::invalid_argument.
    AudioClip(std::string name, double lengthSeconds);

    const std::string& name() const { return m_name; }
    double length() const { return m_length; }

private:
    std::string m_name;
    double m_length;
};

}  // namespace engine

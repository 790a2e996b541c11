#pragma once
// Audio clips: named sounds shared as std::shared_ptr<const AudioClip>.
//
// A clip holds 16-bit PCM samples (mono or interleaved stereo) at its own
// rate, decoded once from a WAV or Ogg Vorbis file; a clip made from a length
// alone is silent and only says how long a source plays (tests, a sound whose
// file is missing).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class AudioClip {
public:
    /// A silent clip of that length. `lengthSeconds` must be finite and 0 or
    /// more, else std::invalid_argument.
    AudioClip(std::string name, double lengthSeconds);
    /// Samples interleaved by channel; 1 or 2 channels, a rate of 8000..192000,
    /// else std::invalid_argument.
    AudioClip(std::string name, std::vector<std::int16_t> samples, int sampleRate, int channels);

    /// Decodes a RIFF WAV (PCM 8/16/24/32-bit integer or 32-bit float, 1 or 2
    /// channels) or an Ogg Vorbis file, told apart by their first bytes.
    /// nullptr with a one-line reason for anything else, a damaged file, or
    /// one over 10 minutes long.
    static std::shared_ptr<const AudioClip> decode(std::string name, std::string_view bytes, std::string& error);

    const std::string& name() const { return m_name; }
    double length() const { return m_length; }
    /// Empty for a silent clip.
    const std::vector<std::int16_t>& samples() const { return m_samples; }
    int sampleRate() const { return m_rate; }
    int channels() const { return m_channels; }
    std::size_t frames() const { return m_channels ? m_samples.size() / m_channels : 0; }

private:
    std::string m_name;
    double m_length;
    std::vector<std::int16_t> m_samples;
    int m_rate = 0;
    int m_channels = 0;
};

}  // namespace engine

/*
 * Builds clips either from a bare length or from PCM samples, and decodes WAV and Ogg Vorbis bytes
 * into the latter. Decoding picks the format by its first four bytes, checks limits, and reports
 * refusals through the error string and a null result. The sample constructor then validates the
 * format again and derives the length.
 */
#include "engine/audio/audio_clip.h"

#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "engine/audio/wav_file.h"

// libstb.so holds stb_vorbis itself; only the declarations here.
#define STB_VORBIS_HEADER_ONLY
#include <stb/stb_vorbis.h>

namespace engine {

namespace {
constexpr double kLongestClip = 600;  // seconds
}

AudioClip::AudioClip(std::string name, double lengthSeconds) : m_name(std::move(name)), m_length(lengthSeconds) {
    // The message uses m_name because the name parameter has already been moved from.
    if (!std::isfinite(lengthSeconds) || lengthSeconds < 0)
        throw std::invalid_argument("audio clip \"" + m_name + "\" needs a finite length of 0 s or more");
}

AudioClip::AudioClip(std::string name, std::vector<std::int16_t> samples, int sampleRate, int channels)
    : m_name(std::move(name)), m_length(0), m_samples(std::move(samples)), m_rate(sampleRate), m_channels(channels) {
    // Must come before the lines below, which divide by both values.
    if (channels < 1 || channels > 2 || sampleRate < 8000 || sampleRate > 192000)
        throw std::invalid_argument("audio clip \"" + m_name + "\" needs 1 or 2 channels at 8000..192000 Hz");
    // Drops an incomplete last frame: 5 stereo samples become 4, which is 2 frames.
    m_samples.resize(m_samples.size() - m_samples.size() % std::size_t(channels));
    m_length = double(frames()) / sampleRate;
}

std::shared_ptr<const AudioClip> AudioClip::decode(std::string name, std::string_view bytes, std::string& error) {
    if (bytes.size() >= 4 && bytes.substr(0, 4) == "RIFF") {
        auto pcm = wav::read(bytes, error);
        if (!pcm) return nullptr;
        // Compares frames, not samples, with the limit: at 44100 Hz that is 26,460,000 frames,
        // whether mono or stereo.
        if (pcm->samples.size() / pcm->channels > std::size_t(kLongestClip * pcm->sampleRate)) {
            error = "longer than 10 minutes";
            return nullptr;
        }
        return std::make_shared<const AudioClip>(std::move(name), std::move(pcm->samples), pcm->sampleRate,
                                                 pcm->channels);
    }
    if (bytes.size() >= 4 && bytes.substr(0, 4) == "OggS") {
        // This cap also keeps the size within the int that stb_vorbis takes as its length.
        if (bytes.size() > 64u * 1024 * 1024) {
            error = "an Ogg file over 64 MiB";
            return nullptr;
        }
        // Read the header first, so a file that claims hours of sound is refused before decoding.
        int vorbisError = 0;
        stb_vorbis* v = stb_vorbis_open_memory(reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()),
                                               &vorbisError, nullptr);
        if (!v) {
            error = "not a readable Ogg Vorbis file (stb_vorbis error " + std::to_string(vorbisError) + ")";
            return nullptr;
        }
        stb_vorbis_info info = stb_vorbis_get_info(v);
        unsigned frames = stb_vorbis_stream_length_in_samples(v);
        // The info struct is a copy and stays usable after closing. Closing here means the
        // refusals below need no cleanup.
        stb_vorbis_close(v);
        if (info.channels < 1 || info.channels > 2 || info.sample_rate < 8000 || info.sample_rate > 192000) {
            error = std::to_string(info.channels) + " channels at " + std::to_string(info.sample_rate) +
                    " Hz (1 or 2 channels at 8000 to 192000 Hz are played)";
            return nullptr;
        }
        if (frames > kLongestClip * info.sample_rate) {
            error = "longer than 10 minutes";
            return nullptr;
        }
        int channels = 0, rate = 0;
        short* out = nullptr;
        int got = stb_vorbis_decode_memory(reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()),
                                           &channels, &rate, &out);
        // A failed decode may leave out null, and freeing null does nothing.
        if (got < 0 || !out) {
            std::free(out);
            error = "the Ogg Vorbis data is damaged";
            return nullptr;
        }
        // The decoder returns samples per channel, so 1000 from a stereo file means 2000 values in
        // the buffer.
        std::size_t count = std::size_t(got) * std::size_t(channels);
        if (got > int(kLongestClip * rate)) count = 0;
        std::vector<std::int16_t> samples(out, out + count);
        // The buffer was allocated by stb_vorbis with malloc and belongs to the caller; the vector
        // holds its own copy.
        std::free(out);
        return std::make_shared<const AudioClip>(std::move(name), std::move(samples), rate, channels);
    }
    error = "neither a WAV nor an Ogg Vorbis file";
    return nullptr;
}

}  // namespace engine

#pragma once
// RIFF WAV files: the one place that reads and writes them. The content tools
// write the game's sounds with it, --audio-out the run's mix.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::wav {

struct Pcm {
    std::vector<std::int16_t> samples;  // interleaved
    int sampleRate = 0;
    int channels = 0;
};

/// Reads PCM 8/16/24/32-bit integer or 32-bit float WAV data of 1 or 2
/// channels into 16-bit samples. nullopt with a reason for anything else.
std::optional<Pcm> read(std::string_view bytes, std::string& error);

/// A 44-byte header of 16-bit PCM for `frames` frames.
std::string header(int sampleRate, int channels, std::uint32_t frames);
/// A whole 16-bit PCM file.
std::string encode(const Pcm& pcm);

}  // namespace engine::wav

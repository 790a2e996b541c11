/*
 * Converts between WAV bytes and interleaved 16-bit samples. read() walks the RIFF chunks,
 * remembers the format chunk, skips chunks it doesn't know and returns at the first data chunk, so
 * the format has to come before the samples. Each refusal fills the error text and returns
 * nullopt. encode() writes the fixed header from header() followed by the samples, dropping any
 * incomplete last frame.
 */
#include "engine/audio/wav_file.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine::wav {

namespace {

// Little-endian read, whatever the host's byte order: 44 ac 00 00 in hex gives 44100. The casts
// through uint8_t stop bytes from 0x80 up being sign-extended. The caller must have checked that
// four bytes remain at that offset.
std::uint32_t u32(std::string_view b, std::size_t at) {
    return std::uint32_t(std::uint8_t(b[at])) | std::uint32_t(std::uint8_t(b[at + 1])) << 8 |
           std::uint32_t(std::uint8_t(b[at + 2])) << 16 | std::uint32_t(std::uint8_t(b[at + 3])) << 24;
}
std::uint16_t u16(std::string_view b, std::size_t at) {
    return std::uint16_t(std::uint8_t(b[at]) | std::uint8_t(b[at + 1]) << 8);
}
void put32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(char((v >> (8 * i)) & 0xff));
}
void put16(std::string& out, std::uint16_t v) {
    out.push_back(char(v & 0xff));
    out.push_back(char(v >> 8));
}

constexpr std::uint16_t kPcm = 1, kFloat = 3, kExtensible = 0xfffe;

}  // namespace

std::optional<Pcm> read(std::string_view b, std::string& error) {
    if (b.size() < 12 || b.substr(0, 4) != "RIFF" || b.substr(8, 4) != "WAVE") {
        error = "not a RIFF WAVE file";
        return std::nullopt;
    }
    std::uint16_t format = 0, channels = 0, bits = 0;
    std::uint32_t rate = 0;
    bool haveFormat = false;
    std::size_t at = 12;
    while (at + 8 <= b.size()) {
        std::string_view id = b.substr(at, 4);
        std::uint32_t size = u32(b, at + 4);
        std::size_t body = at + 8;
        // The loop condition guarantees body is within the data, so this subtraction cannot wrap,
        // whereas body + size could where size_t is 32 bits.
        if (size > b.size() - body) {
            // A truncated last chunk: take what is there of the samples, refuse a cut header.
            if (id != "data") {
                error = "the chunk '" + std::string(id) + "' runs past the end of the file";
                return std::nullopt;
            }
            size = std::uint32_t(b.size() - body);
        }
        if (id == "fmt ") {
            // The fields read below end at byte 16 of the chunk.
            if (size < 16) {
                error = "the format chunk is too short";
                return std::nullopt;
            }
            format = u16(b, body);
            channels = u16(b, body + 2);
            rate = u32(b, body + 4);
            bits = u16(b, body + 14);
            // The extensible format keeps the real tag in the first two bytes of its sub-format
            // GUID, at offset 24, hence the 26 bytes needed.
            if (format == kExtensible && size >= 26) format = u16(b, body + 24);
            haveFormat = true;
        } else if (id == "data") {
            if (!haveFormat) {
                error = "the samples come before the format";
                return std::nullopt;
            }
            if (channels < 1 || channels > 2) {
                error = std::to_string(channels) + " channels (1 or 2 are played)";
                return std::nullopt;
            }
            if (rate < 8000 || rate > 192000) {
                error = "a sample rate of " + std::to_string(rate) + " Hz (8000 to 192000 are played)";
                return std::nullopt;
            }
            // Past this check bits is at least 8, so the width used as a divisor below is never
            // zero.
            bool ok = (format == kPcm && (bits == 8 || bits == 16 || bits == 24 || bits == 32)) ||
                      (format == kFloat && bits == 32);
            if (!ok) {
                error = "sample format " + std::to_string(format) + " of " + std::to_string(bits) +
                        " bits (PCM 8/16/24/32 or float 32 are played)";
                return std::nullopt;
            }
            std::size_t width = bits / 8, count = size / width;
            // Keeps whole frames only: 4103 bytes of 16-bit stereo hold 2051 samples, of which
            // 2050 are kept.
            count -= count % channels;
            Pcm pcm;
            pcm.sampleRate = int(rate);
            pcm.channels = channels;
            pcm.samples.resize(count);
            const char* p = b.data() + body;
            for (std::size_t i = 0; i < count; ++i, p += width) {
                std::int32_t v;
                if (format == kFloat) {
                    float f;
                    // Copied rather than cast, since p may not be aligned for a float.
                    std::memcpy(&f, p, 4);
                    // Non-finite samples become silence, as lround has no defined result for them.
                    if (!std::isfinite(f)) f = 0;
                    // Full scale maps to ±32767, and 0.5 rounds to 16384.
                    v = std::int32_t(std::lround(std::clamp(f, -1.0f, 1.0f) * 32767.0f));
                } else if (bits == 8) {
                    // 8-bit WAV samples are unsigned around 128, so 0 becomes -32768, 128 becomes
                    // 0 and 255 becomes 32512.
                    v = (std::int32_t(std::uint8_t(p[0])) - 128) << 8;
                } else if (bits == 16) {
                    v = std::int16_t(u16(b, std::size_t(p - b.data())));
                } else if (bits == 24) {
                    // The three bytes go into the top of the word so that the sign bit lands in
                    // bit 31; the shift back then keeps the sign and drops the lowest byte. Bytes
                    // 00 00 80 in hex give -32768.
                    v = std::int32_t(std::uint32_t(std::uint8_t(p[0])) << 8 | std::uint32_t(std::uint8_t(p[1])) << 16 |
                                     std::uint32_t(std::uint8_t(p[2])) << 24) >> 16;
                } else {
                    v = std::int32_t(u32(b, std::size_t(p - b.data()))) >> 16;
                }
                pcm.samples[i] = std::int16_t(std::clamp(v, -32768, 32767));
            }
            return pcm;
        }
        // A 5-byte chunk whose body starts at 20 is followed by the next header at 26.
        at = body + size + (size & 1);  // chunks are padded to even sizes
    }
    error = haveFormat ? "no samples (no data chunk)" : "no format chunk";
    return std::nullopt;
}

std::string header(int sampleRate, int channels, std::uint32_t frames) {
    std::uint32_t bytes = frames * std::uint32_t(channels) * 2;
    std::string out = "RIFF";
    // The RIFF size leaves out its own first 8 bytes, so it is the other 36 header bytes plus the
    // samples: 100 stereo frames give 400 and 436.
    put32(out, 36 + bytes);
    out += "WAVEfmt ";
    put32(out, 16);
    put16(out, kPcm);
    put16(out, std::uint16_t(channels));
    put32(out, std::uint32_t(sampleRate));
    // Bytes per second, then bytes per frame: 44100 Hz stereo gives 176400 and 4.
    put32(out, std::uint32_t(sampleRate * channels * 2));
    put16(out, std::uint16_t(channels * 2));
    put16(out, 16);
    out += "data";
    put32(out, bytes);
    return out;
}

std::string encode(const Pcm& pcm) {
    // Zero channels yields a header with no samples instead of a division by zero.
    std::uint32_t frames = pcm.channels ? std::uint32_t(pcm.samples.size() / pcm.channels) : 0;
    std::string out = header(pcm.sampleRate, pcm.channels, frames);
    out.reserve(out.size() + pcm.samples.size() * 2);
    for (std::size_t i = 0; i < std::size_t(frames) * pcm.channels; ++i) put16(out, std::uint16_t(pcm.samples[i]));
    return out;
}

}  // namespace engine::wav

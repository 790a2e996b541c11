// WAV files and clips decoded from them: the sample formats a designer's file
// may come in, and damaged or unplayable files refused with a reason.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/audio/wav_file.h"

namespace {

using engine::AudioClip;

// A WAV of `format` (1 PCM, 3 float) with `bits`, `channels` and raw sample bytes.
std::string wavFile(int format, int bits, int channels, int rate, const std::string& data) {
    // WAV numbers are stored lowest byte first, so they are put together byte by byte rather than
    // copied from memory.
    auto u32 = [](std::uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    auto u16 = [](std::uint16_t v) { return std::string{char(v), char(v >> 8)}; };
    // The fields have to add up to the 16 bytes declared for this chunk below: 2 + 2 + 4 + 4 + 2 +
    // 2. For mono 16-bit sound at 22050 Hz the byte rate is 44100 and a frame takes 2 bytes.
    std::string fmt = u16(format) + u16(channels) + u32(rate) + u32(rate * channels * bits / 8) +
                      u16(channels * bits / 8) + u16(bits);
    // Each chunk's size counts only what follows the size field, and the outer RIFF size likewise
    // counts from the word WAVE onwards.
    std::string body = "WAVEfmt " + u32(16) + fmt + "data" + u32(data.size()) + data;
    return "RIFF" + u32(body.size()) + body;
}

TEST(WavFile, EverySampleFormatReadsAsSixteenBits) {
    struct Case {
        const char* what;
        int format, bits;
        std::string data;  // two samples: a half-scale positive and a full-scale negative
        std::int16_t first, second;
    };
    float half = 0.5f, minus = -1.0f;
    std::string floats(8, '\0');
    std::memcpy(floats.data(), &half, 4);
    std::memcpy(floats.data() + 4, &minus, 4);
    // 8-bit samples are unsigned around 128, so 192 becomes (192 - 128) × 256 = 16384 and 0
    // becomes -32768. The wider integer formats are signed with the highest byte last, so a top
    // byte of 0x40 gives 16384 and 0x80 gives -32768. Floats scale by 32767, which is why -1 ends
    // one short of the integer minimum.
    const Case cases[] = {
        {"8-bit", 1, 8, std::string{char(192), char(0)}, 16384, -32768},
        {"16-bit", 1, 16, std::string{char(0), char(0x40), char(0), char(0x80)}, 16384, -32768},
        {"24-bit", 1, 24, std::string{char(0), char(0), char(0x40), char(0), char(0), char(0x80)}, 16384, -32768},
        {"32-bit", 1, 32, std::string{0, 0, 0, char(0x40), 0, 0, 0, char(0x80)}, 16384, -32768},
        {"float", 3, 32, floats, 16384, -32767},
    };
    for (const Case& c : cases) {
        std::string error;
        auto pcm = engine::wav::read(wavFile(c.format, c.bits, 1, 22050, c.data), error);
        ASSERT_TRUE(pcm) << c.what << ": " << error;
        ASSERT_EQ(pcm->samples.size(), 2u) << c.what;
        // The float 0.5 comes to 16383.5, which may round either way, so the first sample is
        // allowed to be one off.
        EXPECT_NEAR(pcm->samples[0], c.first, 1) << c.what;
        EXPECT_EQ(pcm->samples[1], c.second) << c.what;
        EXPECT_EQ(pcm->sampleRate, 22050);
    }
}

TEST(WavFile, WhatCannotBePlayedIsRefusedWithAReason) {
    std::string two(4, '\0');
    std::string good = wavFile(1, 16, 1, 22050, two);
    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;
    };
    // The RIFF header takes 12 bytes and the format chunk 8 + 16, so cutting at 36 leaves a whole
    // format chunk with no data after it. Cutting at 24 leaves only 4 of the format chunk's 16
    // bytes.
    const Case cases[] = {
        {"empty", "", "not a RIFF WAVE file"},
        {"text", "hello, this is no sound at all", "not a RIFF WAVE file"},
        {"three channels", wavFile(1, 16, 3, 22050, std::string(6, '\0')), "3 channels"},
        {"a rate of 2 Hz", wavFile(1, 16, 1, 2, two), "a sample rate of 2 Hz"},
        {"12-bit", wavFile(1, 12, 1, 22050, two), "sample format 1 of 12 bits"},
        {"no data", good.substr(0, 36), "no samples"},
        {"a cut format chunk", good.substr(0, 24), "runs past the end"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(engine::wav::read(c.bytes, error)) << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    }
    // Samples cut short: what is there plays.
    std::string error;
    // Three of the four sample bytes are left: one whole 16-bit sample, and half of another that
    // is dropped. A data chunk may end early in this way, while a format chunk may not.
    auto cut = engine::wav::read(good.substr(0, good.size() - 1), error);
    ASSERT_TRUE(cut) << error;
    EXPECT_EQ(cut->samples.size(), 1u);
}

TEST(WavFile, WhatIsWrittenReadsBackTheSame) {
    // The samples include both ends of the 16-bit range, so any scaling or clamping on the way out
    // or back would show. Six values in two channels make three frames.
    engine::wav::Pcm pcm{{0, 1, -1, 32767, -32768, 1234}, 48000, 2};
    std::string error;
    auto back = engine::wav::read(engine::wav::encode(pcm), error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->samples, pcm.samples);
    EXPECT_EQ(back->channels, 2);
    EXPECT_EQ(back->sampleRate, 48000);
}

TEST(AudioClipDecode, AWavBecomesAClipOfItsLengthAndOtherFilesAreRefused) {
    std::string error;
    // 11025 samples at 22050 a second in one channel last 0.5 s.
    auto clip = AudioClip::decode("beep", engine::wav::encode({std::vector<std::int16_t>(11025, 7), 22050, 1}), error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->name(), "beep");
    EXPECT_DOUBLE_EQ(clip->length(), 0.5);
    EXPECT_EQ(clip->frames(), 11025u);

    // The opening bytes choose the decoder. Data that starts like Ogg gets the Vorbis reader's
    // complaint, and data matching neither format gets the general one below.
    EXPECT_FALSE(AudioClip::decode("x", "OggS but nothing of a Vorbis stream follows", error));
    EXPECT_NE(error.find("not a readable Ogg Vorbis file"), std::string::npos) << error;
    EXPECT_FALSE(AudioClip::decode("x", "ID3 an mp3, say", error));
    EXPECT_EQ(error, "neither a WAV nor an Ogg Vorbis file");
    // decode reports bad data through the error text, but the constructor throws for a rate or
    // channel count it does not accept, here 100 Hz and then 3 channels.
    EXPECT_THROW(AudioClip("bad", {1, 2}, 100, 1), std::invalid_argument);
    EXPECT_THROW(AudioClip("bad", {1, 2}, 22050, 3), std::invalid_argument);
}

}  // namespace

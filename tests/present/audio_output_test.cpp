// OpenAL plays what the voices say: rendered through the loopback device, a
// heard voice makes sound, a silent, paused or muted one makes none, and a
// voice to the listener's right comes out of the right channel.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "present/audio_output.h"
#include "tests/support/engine_test.h"

namespace {

using engine::AudioSource;
using engine::GameObject;

constexpr int kRate = 48000;

// Mono 16-bit samples at 22050 Hz. The peak of 20000 stays below the 16-bit limit of 32767, so the
// cast can't overflow. A length that isn't a whole number of samples is cut down by the cast.
std::shared_ptr<const engine::AudioClip> sine(double hz, double seconds) {
    std::vector<std::int16_t> s(std::size_t(seconds * 22050));
    for (std::size_t i = 0; i < s.size(); ++i) s[i] = std::int16_t(20000 * std::sin(2 * M_PI * hz * i / 22050));
    return std::make_shared<const engine::AudioClip>("sine", std::move(s), 22050, 1);
}

// RMS of each channel as a fraction of full scale: 0 is pure silence, and a channel held at 16384
// would read 0.5.
struct Loudness {
    double left = 0, right = 0;
};

class AudioOutputTest : public testing_support::EngineTest {
protected:
    std::unique_ptr<present::AudioOutput> out;
    void SetUp() override {
        std::string error;
        out = present::AudioOutput::openLoopback(kRate, error);
        ASSERT_TRUE(out) << error;
    }
    engine::AudioSystem& audio() { return world().subsystem<engine::AudioSystem>(); }
    AudioSource& tone(engine::Vector3 at) {
        GameObject& o = GameObject::create("Tone");
        o.transform().setPosition(at);
        auto& s = o.addComponent<AudioSource>();
        s.playOnAwake = false;
        // 440 Hz for 3 s is exactly 1320 cycles in 66150 samples, so the loop joins end to start
        // without a jump in the wave.
        s.clip = sine(440, 3);
        s.loop = true;
        s.Play();
        return s;
    }
    // Steps `frames` frames, mixing each, and measures the RMS of each channel.
    Loudness listen(int frames) {
        std::vector<std::int16_t> mix;
        for (int i = 0; i < frames; ++i) {
            step();
            // Sync comes after the step and before the render, so each block is mixed from the
            // voices as this frame left them.
            out->sync(audio());
            // 48000 / 60 = 800 samples per channel for each step.
            out->render(kRate / 60, mix);
        }
        Loudness l;
        // Samples are interleaved, left then right, so each turn takes one pair.
        for (std::size_t i = 0; i + 1 < mix.size(); i += 2) {
            l.left += double(mix[i]) * mix[i];
            l.right += double(mix[i + 1]) * mix[i + 1];
        }
        // Counts pairs, not samples. An empty mix would make this 0 and the divisions below NaN,
        // so ask for at least one frame.
        std::size_t n = mix.size() / 2;
        l.left = std::sqrt(l.left / n) / 32768;
        l.right = std::sqrt(l.right / n) / 32768;
        return l;
    }
};

TEST_F(AudioOutputTest, AHeardVoiceSoundsAndSilentPausedOrMutedOnesDoNot) {
    AudioSource& s = tone({0, 0, 1});
    Loudness heard = listen(10);
    EXPECT_GT(heard.left + heard.right, 0.1);
    EXPECT_EQ(out->sourcesInUse(), 1);

    audio().mixer().setVolume(engine::AudioGroup::Effects, 0);
    // These frames are thrown away: the change gets time to reach the output, since the exact zero
    // below fails on a single nonzero sample.
    listen(2);
    Loudness quiet = listen(5);
    EXPECT_EQ(quiet.left + quiet.right, 0) << "a voice at gain 0 lets its source go";
    EXPECT_EQ(out->sourcesInUse(), 0);

    audio().mixer().setVolume(engine::AudioGroup::Effects, 1);
    world().setTimeScale(0);
    listen(2);
    EXPECT_EQ(listen(5).left, 0) << "paused";
    world().setTimeScale(1);
    EXPECT_GT(listen(5).left, 0.05) << "and on again";

    out->setMuted(true);
    listen(1);
    EXPECT_EQ(listen(5).right, 0) << "muted";
    out->setMuted(false);
    s.Stop();
    listen(1);
    EXPECT_EQ(listen(5).left, 0) << "stopped";
}

TEST_F(AudioOutputTest, AVoiceToTheRightIsLouderOnTheRight) {
    GameObject& ears = GameObject::create("Ears");
    ears.addComponent<engine::AudioListener>();
    // Three units along x and level with the listener in the other axes, so only the side differs.
    tone({3, 0, 0});
    Loudness l = listen(10);
    EXPECT_GT(l.right, l.left * 1.5) << l.left << " / " << l.right;
}

TEST_F(AudioOutputTest, TheSameVoicesMixToTheSameSamples) {
    auto run = [&] {
        std::vector<std::int16_t> mix;
        AudioSource& s = tone({1, 0, 2});
        for (int i = 0; i < 20; ++i) {
            step();
            out->sync(audio());
            out->render(800, mix);
        }
        // The tone is removed, stepped and synced before the run ends, so the second run doesn't
        // start with the first one's voice still playing. The block rendered after that is
        // compared too.
        s.gameObject().destroy();
        step();
        out->sync(audio());
        out->render(800, mix);
        return mix;
    };
    auto first = run();
    auto second = run();
    // Compares length and every sample, with no tolerance.
    EXPECT_EQ(first, second);
}

}  // namespace

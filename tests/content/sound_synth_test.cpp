// The synthesiser: recipes make the sounds they describe, the same every
// time, and a wrong recipe is refused naming its line.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "content/sound_synth.h"

namespace {

using content::synthesise;

// Feeds short recipe texts to the synthesiser and measures the samples that come back. Good
// recipes go through make; the tests then read pitch from zero crossings, loudness from the peak,
// or single samples at worked-out positions. Bad recipes go to synthesise directly, and the whole
// error text is compared. Where a recipe sets no rate, those positions count on 22050 samples a
// second.
content::SynthSound make(const std::string& recipe) {
    std::string error;
    auto sound = synthesise(recipe, error);
    EXPECT_TRUE(sound) << error;
    // A refusal has already failed the test above; the empty sound only spares the caller an empty
    // optional.
    return sound ? *sound : content::SynthSound{};
}

// Upward zero crossings a second: the pitch of a plain tone.
double pitchOf(const content::SynthSound& s, std::size_t from, std::size_t to) {
    // A plain tone crosses upward once a cycle: 220 crossings in 8000 samples at 16000 a second
    // make 440 Hz. One crossing more or less shifts that by 2 Hz, so a shorter window needs a
    // wider tolerance.
    int crossings = 0;
    for (std::size_t i = from + 1; i < to; ++i)
        if (s.samples[i - 1] < 0 && s.samples[i] >= 0) ++crossings;
    return crossings * double(s.sampleRate) / double(to - from);
}

int peakOf(const content::SynthSound& s) {
    int peak = 0;
    for (auto v : s.samples) peak = std::max(peak, std::abs(int(v)));
    return peak;
}

TEST(SoundSynth, ATonesLengthRatePitchAndPeakAreTheRecipes) {
    auto s = make("length 0.5\nrate 16000\npeak 0.5\nlayer sine\n  freq 440\n");
    EXPECT_EQ(s.sampleRate, 16000);
    EXPECT_EQ(s.samples.size(), 8000u);
    EXPECT_NEAR(pitchOf(s, 0, 8000), 440, 4);
    EXPECT_NEAR(peakOf(s), 0.5 * 32767, 2);
}

TEST(SoundSynth, SweepsNotesAndRepeatsPlaceTheSoundInTime) {
    auto sweep = make("length 1\nlayer sine\n  freq 200 800\n");
    // A tenth of a second makes one crossing worth 10 Hz.
    EXPECT_NEAR(pitchOf(sweep, 0, 2205), 207, 25) << "the first tenth is near the start";
    EXPECT_NEAR(pitchOf(sweep, 19845, 22050), 770, 40) << "the last tenth is near the end";

    auto tune = make("length 1\nlayer sine\n  notes 0.5 A4 A5\n  adsr 0.001 0 1 0.001\n");
    EXPECT_NEAR(pitchOf(tune, 1000, 10000), 440, 6);
    EXPECT_NEAR(pitchOf(tune, 12000, 21000), 880, 10);

    auto taps = make("length 1\nlayer noise\n  for 0.05\n  repeat 0.25\n");
    for (double t : {0.0, 0.25, 0.5, 0.75}) {
        // 200 samples is about 9 ms into a 50 ms tap; 2205 more is 0.1 s later, after this tap and
        // before the next.
        std::size_t at = std::size_t(t * 22050) + 200;
        EXPECT_NE(taps.samples[at], 0) << "a tap at " << t;
        EXPECT_EQ(taps.samples[at + 2205], 0) << "silence after the tap at " << t;
    }
    auto rest = make("length 1\nlayer sine\n  notes 0.5 - C4\n");
    EXPECT_EQ(rest.samples[5000], 0) << "a rest is silent";
}

TEST(SoundSynth, TheSameRecipeMakesTheSameSamplesAndTheSeedChangesTheNoise) {
    const std::string recipe = "length 0.3\nreverb 0.4 0.6\nlayer noise\n  lowpass 3000 200\n  drive 3\n";
    // Noise or reverb state carried over from the first call would make the second differ.
    EXPECT_EQ(make(recipe).samples, make(recipe).samples);
    EXPECT_NE(make(recipe).samples, make("seed 9\n" + recipe).samples);
}

TEST(SoundSynth, ALoopJoinsItsEndToItsStart) {
    // A tone that does not fit the loop's length a whole number of times still
    // joins: what rings past the end is folded back onto the start.
    auto s = make("length 0.5\nloop\nreverb 0.5 0.5\nlayer saw\n  freq 110\n  lowpass 800\n");
    int step = std::abs(int(s.samples.front()) - int(s.samples.back()));
    int typical = 0;
    // The largest step between neighbours, not an average, so it bounds the jump from the last
    // sample back to the first.
    for (std::size_t i = 1; i < s.samples.size(); ++i) typical = std::max(typical, std::abs(s.samples[i] - s.samples[i - 1]));
    EXPECT_LE(step, typical) << "no jump bigger than anywhere inside the sound";
    EXPECT_NE(s.samples.front(), 0) << "a loop starts where its end left off, not from silence";
}

TEST(SoundSynth, AWrongRecipeIsRefusedNamingItsLine) {
    struct Case {
        const char* recipe;
        const char* error;
    };
    const Case cases[] = {
        {"", "the recipe needs a length"},
        {"length 1\n", "the recipe has no layer"},
        {"length 0\nlayer sine\n", "line 1: length must be above 0 and at most 60 s"},
        {"length 1\nlayer sine\n  freq\n", "line 3: freq needs 1 or 2 numbers"},
        {"length 1\nlayer sine\n  freq loud\n", "line 3: freq: 'loud' is not a number"},
        {"length 1\nlayer sine\n  freq -5\n", "line 3: freq needs frequencies above 0"},
        {"length 1\nlayer drum\n", "line 2: unknown layer kind 'drum'"},
        {"length 1\n# fine\nwobble 3\nlayer sine\n", "line 3: unknown setting 'wobble' (before the first layer)"},
        {"length 1\nlayer sine\n  wobble 3\n", "line 3: unknown layer setting 'wobble'"},
        {"length 1\nlayer sine\n  notes 0.1 H4\n", "line 3: notes: 'H4' is not a note (C4, F#3, Bb2) or a rest (-)"},
        {"length 1\nlayer sine\n  adsr 1 2\n", "line 3: adsr needs 4 numbers"},
        {"length 1\nrate 100\nlayer sine\n", "line 2: rate must be 8000 to 48000"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(synthesise(c.recipe, error)) << c.recipe;
        EXPECT_EQ(error, c.error) << c.recipe;
    }
    // A comment is a word that starts with '#'; a sharp note is no comment.
    auto sharp = make("length 0.5 # half a second\nlayer sine\n  notes 0.5 F#4\n");
    // F#4 is three semitones below A4: 440 / 2^(3/12) is about 370.
    EXPECT_NEAR(pitchOf(sharp, 1000, 10000), 370, 6);
}

}  // namespace

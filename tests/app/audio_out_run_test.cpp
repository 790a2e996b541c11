// Hearing a run: --audio-out renders the mix of a headless run into a WAV at
// the fixed frame step. A shot is a transient at its frame, a paused game
// silences the effects, the music group at 0 takes the music away, and the
// same seed makes the same file.

#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "engine/audio/wav_file.h"
#include "tests/app/binary_run.h"

namespace {

namespace fs = std::filesystem;

// The game binary runs headless in a child process, and what it leaves behind is judged: samples
// of the WAV it rendered, its log and its exit code. The fixture writes a script to a scratch
// folder, passes its path on the command line and decodes the rendered file into a Heard, which
// measures loudness and looks for sharp onsets. The shot test joins two outputs of one run, taking
// shot times from the log and looking for them in the samples. The exit code is asserted before a
// file is decoded, since a failed run may have left none.
struct Heard {
    // Left and right alternate, so frame i sits at 2*i and 2*i+1 and the vector holds two entries
    // a frame.
    std::vector<std::int16_t> samples;  // stereo
    int rate = 0;
    // 960000 samples at 48000 Hz are 960000 / 2 / 48000 = 10 s. A Heard that was never filled has
    // rate 0 and lasts 0 s instead of dividing by zero.
    double seconds() const { return rate ? double(samples.size()) / 2 / rate : 0; }
    // RMS (0..1) of both channels over [from, to) seconds.
    double rms(double from, double to) const {
        // Times are cut to whole frames before doubling, so both bounds fall on a left sample. At
        // 48000 Hz, [2, 4) covers samples 192000 to 384000. A start below zero and an end past the
        // recording are clamped.
        auto a = std::size_t(std::max(0.0, from) * rate) * 2, b = std::min(samples.size(), std::size_t(to * rate) * 2);
        // An empty range, or one wholly past the end, reads as silence. It also keeps the division
        // below away from zero.
        if (b <= a) return 0;
        double sum = 0;
        // The sum is kept in double: one squared sample can reach 2^30, so an int would overflow
        // after very few of them.
        for (std::size_t i = a; i < b; ++i) sum += double(samples[i]) * samples[i];
        // 32768 is the full scale of a 16-bit sample, so the result is a fraction of the loudest
        // possible level.
        return std::sqrt(sum / double(b - a)) / 32768;
    }
    // The crack of a shot: the mix's high frequencies (its sample-to-sample
    // steps, both channels summed) over 3 ms three times what they were just
    // before, starting within [from, to).
    bool transientBetween(double from, double to) const {
        // Differences between neighbouring frames work as a crude high-pass filter: a low hum
        // changes little from one frame to the next, a crack changes a lot.
        auto steps = [&](double t0, double t1) {
            // These bounds count frames, not samples as in rms(), hence the halved size and the 2
            // * i below.
            auto a = std::size_t(std::max(0.0, t0) * rate), b = std::min(samples.size() / 2, std::size_t(t1 * rate));
            double sum = 0;
            // The first step needs a frame before it, so frame 0 is skipped; reading 2 * i - 2
            // there would wrap around.
            for (std::size_t i = std::max<std::size_t>(a, 1); i < b; ++i) {
                double d = double(samples[2 * i] + samples[2 * i + 1]) - double(samples[2 * i - 2] + samples[2 * i - 1]);
                sum += d * d;
            }
            // Two summed channels peak at twice 32768, which is why the divisor is 65536.
            return b > a ? std::sqrt(sum / double(b - a)) / 65536 : 0.0;
        };
        // The window slides in half-millisecond steps, so a range of two frames (33 ms) gets about
        // 67 tries. The reference window ends 5 ms before t, which keeps the onset itself out of
        // the "before" level.
        for (double t = from; t < to; t += 0.0005) {
            double now = steps(t, t + 0.003), before = steps(t - 0.008, t - 0.005);
            // Both tests are needed. After silence any faint noise beats three times zero, so the
            // floor of 0.03 rejects it; in a loud street the ratio decides: 0.06 after 0.01 is a
            // shot, 0.06 after 0.03 is not.
            if (now > 0.03 && now > 3 * before) return true;
        }
        return false;
    }
};

class AudioOutRun : public ::testing::Test {
protected:
    // Declared before wav, whose initializer uses the folder's path; members are built in this
    // order.
    binary_run::ScratchDir scratch{"vantoro-audio"};
    fs::path wav = scratch.path() / "run.wav";
    // Runs within one test share a data folder, so what one run stores is there for the next
    // unless the test removes it.
    binary_run::Result run(std::vector<std::string> args) {
        args.insert(args.end(), {"--data-dir", (scratch.path() / "data").string()});
        return binary_run::run(scratch.path(), args);
    }
    // The same file is overwritten on each call, so a script has to be run before the next one is
    // written.
    std::string script(const std::string& text) {
        fs::path f = scratch.path() / "script.txt";
        binary_run::writeFile(f, text);
        return f.string();
    }
    // An unreadable file is reported without ending the test, because a fatal assertion cannot be
    // used in a function that returns a value. The empty Heard returned then measures 0
    // throughout.
    Heard heard(const fs::path& file) {
        std::string error;
        auto pcm = engine::wav::read(binary_run::readFile(file), error);
        EXPECT_TRUE(pcm) << error;
        if (!pcm) return {};
        EXPECT_EQ(pcm->channels, 2);
        return {pcm->samples, pcm->sampleRate};
    }
};

// The fixed step of a headless run; at 48000 Hz it spans 800 audio frames.
constexpr double kFrame = 1.0 / 60;

TEST_F(AudioOutRun, TenSecondsOfAMissionSoundAndEveryShotIsATransientAtItsFrame) {
    // The music is left out so that the shots stand out of the city's sounds.
    auto r = run({"--headless", "--seed", "4", "--audio-out", wav.string(), "--script",
                  script("store set Set_VolMusic float 0\n"
                         "autoplay on\n"
                         "wait 0.5\n"
                         "call MissionStrip:0 PlayButtonClick\n"
                         "wait 9.5\n")});
    ASSERT_EQ(r.exitCode, 0) << binary_run::describe(r);
    Heard h = heard(wav);
    // The waits add up to 10 s, and the tolerance accepts from 10 s to four frames more, about
    // 10.07 s.
    EXPECT_NEAR(h.seconds(), 10 + kFrame * 2, kFrame * 2);
    EXPECT_EQ(h.rate, 48000);
    EXPECT_GT(h.rms(0, h.seconds()), 0.005) << "the run is heard";

    // The first group is the log's time in seconds. Matching the source as well keeps other
    // shooters' shots out of the count.
    std::regex shot(R"(\[\s*([0-9.]+)\] I Sound (pistol_shot|rifle_shot) from FullPlayer)");
    int shots = 0, found = 0;
    std::string missed;
    for (std::sregex_iterator it(r.out.begin(), r.out.end(), shot), end; it != end; ++it) {
        double t = std::stod((*it)[1]);
        ++shots;
        // The onset may lie up to one frame on either side of the logged time.
        if (h.transientBetween(t - kFrame, t + kFrame)) ++found;
        else missed += " " + std::to_string(t);
    }
    EXPECT_GE(shots, 5) << "the bot fires in ten seconds of a mission\n" << r.out;
    EXPECT_EQ(found, shots) << "shots with no transient within a frame at:" << missed;
    // And the test tells a shot from the rest of the city: halfway between two
    // shots of a burst there is none.
    std::vector<double> times;
    for (std::sregex_iterator it(r.out.begin(), r.out.end(), shot), end; it != end; ++it) times.push_back(std::stod((*it)[1]));
    int between = 0, pairs = 0;
    // Shots less than 0.3 s apart count as a burst. For shots at 2.0 and 2.2 s the search covers
    // the frame that ends at the midpoint, 2.083 to 2.1 s.
    for (std::size_t i = 0; i + 1 < times.size(); ++i)
        if (times[i + 1] - times[i] < 0.3) {
            ++pairs;
            between += h.transientBetween((times[i] + times[i + 1]) / 2 - kFrame, (times[i] + times[i + 1]) / 2);
        }
    // At most a quarter of the gaps may hold a chance transient from the city: 8 pairs allow 2, 3
    // pairs allow none.
    EXPECT_LE(between * 4, pairs) << between << " of " << pairs;
}

TEST_F(AudioOutRun, APausedGameSilencesTheEffects) {
    auto r = run({"--headless", "--seed", "2", "--audio-out", wav.string(), "--script",
                  script("store set Set_VolMusic float 0\n"
                         "autoplay on\n"
                         "wait 0.5\n"
                         "call MissionStrip:0 PlayButtonClick\n"
                         "wait 3.5\n"
                         "key escape\n"
                         "expect timescale 0\n"
                         "wait 2\n")});
    ASSERT_EQ(r.exitCode, 0) << binary_run::describe(r);
    Heard h = heard(wav);
    EXPECT_GT(h.rms(2, 4), 0.002) << "the mission is heard before the pause";
    // The key comes at 0.5 + 3.5 = 4 s; the extra 0.1 s leaves a few frames for the pause to take
    // hold. The comparison is exact because held effects add no samples at all, while a merely
    // lowered volume would leave some.
    EXPECT_EQ(h.rms(4.1, 6), 0) << "nothing but effects would sound, and they hold while paused";
}

TEST_F(AudioOutRun, TheMusicGroupAtZeroTakesTheMusicAway) {
    // With the other two groups at 0 in both runs, music is the one thing left that can differ
    // between them.
    const std::string quietRest = "store set Set_VolEffects float 0\nstore set Set_VolInterface float 0\n";
    auto withMusic = run({"--headless", "--audio-out", wav.string(), "--script", script(quietRest + "wait 3\n")});
    ASSERT_EQ(withMusic.exitCode, 0) << binary_run::describe(withMusic);
    EXPECT_GT(heard(wav).rms(1.5, 3), 0.01) << "the menu's music";

    // This render replaces the first file, which has already been measured.
    auto without = run({"--headless", "--audio-out", wav.string(), "--script",
                        script(quietRest + "store set Set_VolMusic float 0\nwait 3\n")});
    ASSERT_EQ(without.exitCode, 0) << binary_run::describe(without);
    EXPECT_EQ(heard(wav).rms(0, 3), 0);
}

TEST_F(AudioOutRun, TheSameSeedMakesTheSameFile) {
    fs::path second = scratch.path() / "again.wav";
    auto a = run({"--headless", "--autoplay", "--seconds", "4", "--seed", "9", "--audio-out", wav.string()});
    // Progress or settings left by the first run could start the second from another state, so
    // both begin with no data folder.
    fs::remove_all(scratch.path() / "data");
    auto b = run({"--headless", "--autoplay", "--seconds", "4", "--seed", "9", "--audio-out", second.string()});
    ASSERT_EQ(a.exitCode, 0) << binary_run::describe(a);
    ASSERT_EQ(b.exitCode, 0) << binary_run::describe(b);
    std::string first = binary_run::readFile(wav), other = binary_run::readFile(second);
    // A 44-byte header and 4 s of 48000 frames at 4 bytes make 768044 bytes; the - 1 lets exactly
    // that length pass the strict comparison.
    EXPECT_GT(first.size(), 44u + 4 * 48000 * 4 - 1);
    EXPECT_TRUE(first == other) << "two renders of the same run differ";
}

// The exit code tells the two kinds of failure apart: 2 for a command line that is refused, 1 for
// an output path that has a valid name but cannot be written.
TEST_F(AudioOutRun, AFileThatCannotBeWrittenOrIsNoWavIsAClearError) {
    auto notWav = run({"--headless", "--audio-out", (scratch.path() / "run.mp3").string()});
    EXPECT_EQ(notWav.exitCode, 2);
    EXPECT_NE(notWav.err.find("is not a .wav file name"), std::string::npos) << notWav.err;

    auto nowhere = run({"--headless", "--frames", "2", "--audio-out", (scratch.path() / "no/such/dir/a.wav").string()});
    EXPECT_EQ(nowhere.exitCode, 1);
    EXPECT_NE(nowhere.err.find("--audio-out: cannot write"), std::string::npos) << nowhere.err;

    auto window = run({"--audio-out", wav.string()});
    EXPECT_EQ(window.exitCode, 2);
    EXPECT_NE(window.err.find("--audio-out renders headless runs only"), std::string::npos) << window.err;
}

TEST_F(AudioOutRun, ExpectSoundHearsSourcesSoundsAndWhatWasPlayed) {
    struct Case {
        const char* lines;
        int exitCode;
        const char* says;
    };
    // A failed expectation exits with 1 and a malformed line with 2. A name may be a scene
    // object's or a sound's, and an object without an AudioSource gets its own message instead of
    // counting as stopped.
    const Case cases[] = {
        {"wait 2\nexpect sound \"Menu Music\" playing\nexpect sound music_menu playing\n"
         "expect sound music_mission stopped\nexpect sound music_menu\n",
         0, ""},
        {"wait 1\nexpect sound music_mission playing\n", 1, "expect sound music_mission playing: found stopped"},
        {"wait 1\nexpect sound pistol_shot\n", 1, "expect sound pistol_shot: nothing of that name was played"},
        {"wait 1\nexpect sound Nowhere playing\n", 1, "no object and no sound of that name"},
        {"wait 1\nexpect sound City playing\n", 1, "City has no AudioSource"},
        {"expect sound\n", 2, "expected 'expect sound NAME [playing|stopped]'"},
    };
    for (const Case& c : cases) {
        auto r = run({"--headless", "--script", script(c.lines)});
        EXPECT_EQ(r.exitCode, c.exitCode) << c.lines << binary_run::describe(r);
        // The two streams are joined so that the check does not depend on which one carries the
        // message.
        EXPECT_NE((r.out + r.err).find(c.says), std::string::npos) << c.lines << binary_run::describe(r);
    }
    // A mission's shots, while they ring and after.
    auto r = run({"--headless", "--seed", "4", "--script",
                  script("autoplay on\nwait 0.5\ncall MissionStrip:0 PlayButtonClick\nwait 8\n"
                         "expect sound rifle_shot\nexpect sound FullPlayer\nexpect sound \"Mission Music\" playing\n")});
    EXPECT_EQ(r.exitCode, 0) << binary_run::describe(r);
}

}  // namespace

// The mix's voices: what the listener hears of each (distance, direction,
// the mixer's groups), the cap on voices and who loses a place, and time:
// effects hold while paused, music and the interface go on.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/sound.h"
#include "engine/core/asset_table.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "tests/support/engine_test.h"

namespace {

using engine::AudioClip;
using engine::AudioGroup;
using engine::AudioSource;
using engine::AudioSystem;
using engine::AudioVoice;
using engine::GameObject;
using engine::Vector3;

// Checks what AudioSystem makes of the sources in the world: a list of voices with gain,
// direction, clip time and whether each is audible. The clips made here hold real samples at 8000
// a second, so the 2 s hum has 16000 of them. A typical test places a listener and some sources,
// calls update or steps the world so that the voices are worked out again, and then looks a voice
// up by its source. Tests without a listener put their sources at the origin, where they are heard
// at full distance gain, or measure from there.
std::shared_ptr<const AudioClip> tone(const char* name, double seconds) {
    std::vector<std::int16_t> samples(std::size_t(seconds * 8000), 1000);
    return std::make_shared<const AudioClip>(name, std::move(samples), 8000, 1);
}

class AudioSystemTest : public testing_support::EngineTest {
protected:
    std::shared_ptr<const AudioClip> hum = tone("hum", 2.0);

    AudioSystem& audio() { return world().subsystem<AudioSystem>(); }

    // Play runs before the caller can change anything else, so tests that go on to set priority,
    // group, spatial or loop call Play again, which replaces the source's voice. Volume is
    // different: the mixer test sets it on a playing source and hears the change without a replay.
    AudioSource& source(const char* name, Vector3 at, bool play = true) {
        GameObject& o = GameObject::create(name);
        o.transform().setPosition(at);
        auto& s = o.addComponent<AudioSource>();
        s.playOnAwake = false;
        s.clip = hum;
        s.loop = true;
        if (play) s.Play();
        return s;
    }
    // One-shots carry the same source pointer, so they are skipped to find the voice of the
    // source's own clip. The result is null when that clip has ended or been stopped. It points
    // into the system's own list, so look it up again after playing, stopping or stepping rather
    // than keeping it.
    const AudioVoice* voiceOf(const AudioSource& s) {
        for (const AudioVoice& v : audio().voices())
            if (v.source == &s && !v.oneShot) return &v;
        return nullptr;
    }
    GameObject& ears(Vector3 at, float yawDegrees = 0) {
        GameObject& camera = GameObject::create("Camera");
        camera.transform().setPosition(at);
        camera.transform().setRotation(engine::Quaternion::euler({0, yawDegrees, 0}));
        camera.addComponent<engine::AudioListener>();
        return camera;
    }
};

TEST_F(AudioSystemTest, ASpatialVoiceIsFullUpToItsNearDistanceThenFallsAndIsSilentFromItsFarOne) {
    struct Case {
        float distance, gain;
    };
    // minDistance 2, maxDistance 60: the inverse law, faded out over the last fifth of 2..60 m (48.4..60).
    const Case cases[] = {{0, 1}, {1.5f, 1}, {2, 1}, {4, 0.5f}, {20, 0.1f}, {48, 2 / 48.0f},
                          {54, 2 / 54.0f * 6 / 11.6f}, {60, 0}, {200, 0}};
    ears({0, 0, 0});
    // At 4 m the gain is 2/4 = 0.5. At 54 m the inverse law gives 2/54, and 6 m of the 11.6 m fade
    // are left, so the gain is 2/54 × 6/11.6, about 0.019. The 48 m case lies just short of the
    // fade and shows the plain law still holding.
    for (const Case& c : cases) {
        AudioSource& s = source("Hum", {0, 0, c.distance});
        audio().update();
        // Even at 200 m the source has a voice; being out of reach only makes it inaudible.
        ASSERT_NE(voiceOf(s), nullptr);
        EXPECT_NEAR(voiceOf(s)->gain, c.gain, 1e-4) << "at " << c.distance << " m";
        EXPECT_EQ(voiceOf(s)->audible, c.gain > 0) << "at " << c.distance << " m";
        // Without this the hums of earlier distances would go on playing and compete for places
        // under the voice cap.
        s.Stop();
    }
}

TEST_F(AudioSystemTest, DirectionsAreTheListenersOwnAndFlatSourcesHaveNone) {
    ears({10, 0, 0}, 90);  // at x 10, facing +x, so its right hand points to -z
    AudioSource& ahead = source("Ahead", {20, 0, 0});
    AudioSource& right = source("Right", {10, 0, -5});
    // 500 m is far beyond the default far distance of 60 m, so a gain of 1 can only come from the
    // source not being spatial.
    AudioSource& music = source("Music", {500, 0, 0});
    music.spatial = false;
    music.group = AudioGroup::Music;
    music.Play();
    audio().update();
    // Directions are in the listener's own axes, z ahead and x to the right. The listener faces
    // world +x, so a source further along world x reads as z 1.
    EXPECT_NEAR(voiceOf(ahead)->direction.z, 1, 1e-4);
    EXPECT_NEAR(voiceOf(right)->direction.x, 1, 1e-4);
    EXPECT_EQ(voiceOf(music)->direction, Vector3{});
    EXPECT_FLOAT_EQ(voiceOf(music)->gain, 1) << "heard the same everywhere";
}

TEST_F(AudioSystemTest, TheCapKeepsTheMostImportantThenTheNearestAndTheRestGoOnSilently) {
    ears({0, 0, 0});
    audio().setMaxVoices(4);
    std::vector<AudioSource*> crowd;
    for (int i = 0; i < 8; ++i) crowd.push_back(&source("Voice", {0, 0, 3.0f + i}));
    AudioSource& far = source("Far but important", {0, 0, 40});
    // A lower number is more important. The crowd keeps the default of 128, so this source goes
    // first although it is the farthest away at 40 m.
    far.priority = 0;
    far.Play();
    audio().update();
    EXPECT_TRUE(voiceOf(far)->audible);
    // The important source takes one of the four places, which leaves three for the nearest of the
    // crowd, at 3, 4 and 5 m.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(voiceOf(*crowd[i])->audible, i < 3) << "voice " << i;

    // The nearest moves away: the next one takes its place, and it keeps its place in time.
    crowd[0]->transform().setPosition({0, 0, 30});
    // At 30 m the first voice is now behind the others, which stand at 4 to 10 m, so the place it
    // gives up goes to voice 3 at 6 m.
    step(30);
    EXPECT_FALSE(voiceOf(*crowd[0])->audible);
    EXPECT_TRUE(voiceOf(*crowd[3])->audible);
    // The whole crowd started in the same frame, so equal clip times show that losing a place
    // neither stops nor rewinds a voice.
    EXPECT_NEAR(voiceOf(*crowd[0])->clipTime, voiceOf(*crowd[3])->clipTime, 1e-6) << "silent voices go on";
    EXPECT_EQ(std::count_if(audio().voices().begin(), audio().voices().end(),
                            [](const AudioVoice& v) { return v.audible; }),
              4);
}

TEST_F(AudioSystemTest, APausedGameHoldsTheEffectsWhileMusicAndTheInterfaceGoOn) {
    AudioSource& shot = source("Gun", {});
    AudioSource& music = source("Music", {});
    music.group = AudioGroup::Music;
    music.spatial = false;
    music.Play();
    AudioSource& tap = source("Button", {});
    tap.group = AudioGroup::Interface;
    tap.Play();
    step(30);  // half a second
    world().setTimeScale(0);
    // These 30 frames pass at time scale 0. Music and interface still gain half a second, reaching
    // 1.0, while the shot, in the default Effects group, holds at 0.5. The button is spatial and
    // the music is not, so it is the group that decides.
    step(30);
    audio().update();
    EXPECT_TRUE(voiceOf(shot)->paused);
    EXPECT_NEAR(voiceOf(shot)->clipTime, 0.5, 1e-3);
    EXPECT_FALSE(voiceOf(music)->paused);
    EXPECT_NEAR(voiceOf(music)->clipTime, 1.0, 1e-3);
    EXPECT_NEAR(voiceOf(tap)->clipTime, 1.0, 1e-3);
    // A held effect still counts as playing, so game code waiting for the sound to end keeps
    // waiting through a pause.
    EXPECT_TRUE(shot.isPlaying() && music.isPlaying());
    world().setTimeScale(1);
    step(30);
    EXPECT_FALSE(voiceOf(shot)->paused);
    // The shot resumes from where it was held, 0.5 + 0.5 = 1.0, and does not skip ahead by the
    // time spent paused.
    EXPECT_NEAR(voiceOf(shot)->clipTime, 1.0, 1e-3);
    EXPECT_NEAR(voiceOf(music)->clipTime, 1.5, 1e-3);
}

TEST_F(AudioSystemTest, TheMixersGroupsAndMuteScaleWhatIsHeard) {
    AudioSource& fx = source("Gun", {});
    fx.setVolume(0.5f);
    AudioSource& music = source("Music", {});
    music.group = AudioGroup::Music;
    music.Play();
    audio().mixer().setVolume(AudioGroup::Effects, 0.5f);
    audio().mixer().setVolume(AudioGroup::Music, 0);
    audio().update();
    // The source's 0.5 times the group's 0.5; at the origin, distance takes nothing off.
    EXPECT_FLOAT_EQ(voiceOf(fx)->gain, 0.25f);
    EXPECT_EQ(voiceOf(music)->gain, 0);
    EXPECT_FALSE(voiceOf(music)->audible) << "music at 0 takes no voice";
    audio().mixer().setMuted(true);
    audio().update();
    EXPECT_EQ(voiceOf(fx)->gain, 0);
    // Out-of-range volumes are clamped, non-numbers are the default.
    audio().mixer().setVolume(AudioGroup::Interface, 7);
    EXPECT_EQ(audio().mixer().volume(AudioGroup::Interface), 1);
    audio().mixer().setVolume(AudioGroup::Interface, NAN);
    EXPECT_EQ(audio().mixer().volume(AudioGroup::Interface), 1);
    audio().mixer().setVolume(AudioGroup::Interface, -3);
    EXPECT_EQ(audio().mixer().volume(AudioGroup::Interface), 0);
}

TEST_F(AudioSystemTest, VoicesEndWithTheirClipOrTheirSourceAndLoopsWrap) {
    AudioSource& loop = source("Loop", {});
    AudioSource& once = source("Once", {});
    once.loop = false;
    once.Play();
    once.PlayOneShot(tone("ping", 0.25));
    // The loop, the once clip and the ping. Calling Play a second time on the once source replaced
    // its first voice, so it adds none, whereas a one-shot gets a voice of its own.
    EXPECT_EQ(audio().voices().size(), 3u);
    step(20);  // 1/3 s: the ping is over
    EXPECT_EQ(audio().voices().size(), 2u);
    step(120);  // 2.33 s: the once clip (2 s) is over, the loop wrapped
    EXPECT_EQ(voiceOf(once), nullptr);
    ASSERT_NE(voiceOf(loop), nullptr);
    // 140 frames are 2.333 s; taking off one full pass of 2 s leaves 0.333 s.
    EXPECT_NEAR(voiceOf(loop)->clipTime, 140 / 60.0 - 2.0, 1e-3);
    loop.gameObject().setActive(false);
    EXPECT_EQ(voiceOf(loop), nullptr) << "a source that stops being live stops its voices at once";
    AudioSource& replayed = source("Replayed", {});
    replayed.Play();
    EXPECT_EQ(std::count_if(audio().voices().begin(), audio().voices().end(),
                            [&](const AudioVoice& v) { return v.source == &replayed; }),
              1)
        << "a second Play replaces the first";
}

TEST_F(AudioSystemTest, PitchMovesTheVoiceAndShortensTheSound) {
    AudioSource& s = source("Fast", {}, false);
    s.loop = false;
    s.setPitch(2);
    s.Play();
    // Half a second of game time at pitch 2 covers 1.0 s of the clip.
    step(30);
    EXPECT_NEAR(voiceOf(s)->clipTime, 1.0, 1e-3);
    EXPECT_TRUE(s.isPlaying());
    // One frame more than the 30 that remain, so the end is passed clearly and the check does not
    // hang on rounding.
    step(31);
    EXPECT_FALSE(s.isPlaying()) << "2 s of clip at twice the speed last 1 s";
    EXPECT_EQ(voiceOf(s), nullptr);
    // Pitch is capped at 4, and a value that is not a number puts it back to 1.
    s.setPitch(100);
    EXPECT_EQ(s.pitch(), 4);
    s.setPitch(NAN);
    EXPECT_EQ(s.pitch(), 1);
}

TEST_F(AudioSystemTest, PlayFromStartsIntoTheClipWrappingForALoop) {
    AudioSource& s = source("Engine", {}, false);
    // PlayFrom starts the sound by itself, with no Play before it. The source loops, so 5.5 s into
    // a 2 s clip is two whole passes and 1.5 s of the third.
    s.PlayFrom(5.5);
    EXPECT_NEAR(voiceOf(s)->clipTime, 1.5, 1e-9);
    EXPECT_NEAR(s.playbackTime(), 1.5, 1e-9);
}

TEST_F(AudioSystemTest, ACueIsAVoiceAtItsPointAndAnUnknownClipIsJournaledButSilent) {
    // Cues name their clip instead of holding a pointer, so the hum has to be in the global table
    // before they are played.
    engine::AssetTable::global().add<AudioClip>("hum", hum);
    ears({0, 0, 0});
    engine::sound::at("hum", {0, 0, 4}, 1, 1, 128, "Gun");
    engine::sound::flat("hum", 0.5f);
    engine::sound::at("no_such_sound", {0, 0, 1});
    audio().update();
    // Three cues give two voices but three journal entries: the unknown name is written down, yet
    // there is nothing to mix for it.
    ASSERT_EQ(audio().voices().size(), 2u);
    EXPECT_NEAR(audio().voices()[0].gain, 0.5f, 1e-4);
    // A flat cue goes to the interface group and has no position, so by the rule tested above it
    // would also sound while the game is paused.
    EXPECT_EQ(audio().voices()[1].group, AudioGroup::Interface);
    EXPECT_FALSE(audio().voices()[1].spatial);
    ASSERT_EQ(audio().plays().size(), 3u);
    EXPECT_EQ(audio().plays()[0].objectName, "Gun");
    EXPECT_EQ(audio().plays()[2].clipName, "no_such_sound");
    EXPECT_TRUE(audio().clipPlaying("hum"));
    EXPECT_FALSE(audio().clipPlaying("no_such_sound"));
    // 2.1 s takes both hum voices past the end of the 2 s clip.
    advance(2.1);
    EXPECT_FALSE(audio().clipPlaying("hum"));
}

TEST_F(AudioSystemTest, WithoutAListenerTheWorldsOriginHearsAndTheLatestListenerWins) {
    AudioSource& s = source("Hum", {0, 0, 4});
    audio().update();
    EXPECT_NEAR(voiceOf(s)->gain, 0.5f, 1e-4);
    // This listener is 2 m from the source and would hear it at full gain, so a result of 0.5
    // shows that the later one is in use.
    GameObject& first = ears({0, 0, 2});
    ears({0, 0, 8});
    audio().update();
    EXPECT_NEAR(voiceOf(s)->gain, 0.5f, 1e-4) << "the second listener, 4 m away";
    EXPECT_EQ(audio().listenerPosition(), (Vector3{0, 0, 8}));
    first.destroy();
    // destroy only marks the object; the step carries out the removal. Losing the older listener
    // must not disturb the one in use.
    step();
    EXPECT_EQ(audio().listenerPosition(), (Vector3{0, 0, 8}));
}

}  // namespace

// Audio sources: every play is journaled with its game time and object, and a
// source plays for its clip's length of game time.

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "tests/support/engine_test.h"

namespace {

using engine::AudioClip;
using engine::AudioSource;
using engine::GameObject;

// Plays AudioSource components and reads the results back from the source itself and from the
// journal kept by the world's AudioSystem, moving game time with step and advance. The source
// helper adds its component to an object that is already active, so outside a batch the source is
// live before playOnAwake and the clip are set. Tests of awake play therefore build inside a
// World::Batch, or switch the object off and on again. The one-shot suite at the end shares the
// same fixture and its half-second clip.
class AudioSourceTest : public testing_support::EngineTest {
protected:
    std::shared_ptr<const AudioClip> shot = std::make_shared<const AudioClip>("shot", 0.5);

    AudioSource& source(const char* name, bool playOnAwake = false) {
        auto& s = GameObject::create(name).addComponent<AudioSource>();
        s.playOnAwake = playOnAwake;
        s.clip = shot;
        return s;
    }
    const std::deque<engine::AudioPlay>& plays() { return world().subsystem<engine::AudioSystem>().plays(); }
};

TEST_F(AudioSourceTest, PlaysAreJournaledInOrderWithTimeAndObject) {
    auto& gun = source("Gun");
    auto& door = source("Door");
    gun.setVolume(0.4f);
    advance(1.0);
    gun.Play();
    advance(0.5);
    door.loop = true;
    door.Play();
    gun.Play();

    ASSERT_EQ(plays().size(), 3u);
    EXPECT_EQ(plays()[0].objectName, "Gun");
    EXPECT_EQ(plays()[0].clipName, "shot");
    EXPECT_FLOAT_EQ(plays()[0].volume, 0.4f);
    EXPECT_NEAR(plays()[0].time, 1.0, 1e-6);
    EXPECT_EQ(plays()[1].objectName, "Door");
    EXPECT_TRUE(plays()[1].loop);
    // The stamp is the game time of the call: 1.0 s, then 0.5 s more before the door plays.
    EXPECT_NEAR(plays()[1].time, 1.5, 1e-6);
    EXPECT_EQ(plays()[2].objectName, "Gun");
}

TEST_F(AudioSourceTest, PlayingLastsTheClipsLengthOfGameTime) {
    auto& gun = source("Gun");
    EXPECT_FALSE(gun.isPlaying());
    gun.Play();
    EXPECT_TRUE(gun.isPlaying());
    step(20);  // 1/3 s
    EXPECT_TRUE(gun.isPlaying());
    EXPECT_NEAR(gun.playbackTime(), 20 * kFrame, 1e-6);

    world().setTimeScale(0);
    // Ten seconds' worth of frames at time scale 0 add no game time, so of the clip's 30 frames
    // (0.5 s at 60 a second) 10 are still to come.
    step(600);
    EXPECT_TRUE(gun.isPlaying()) << "a paused game holds the sound";
    world().setTimeScale(1);
    step(10);  // 0.5 s in all
    EXPECT_FALSE(gun.isPlaying());
    // Once the clip has run out the position goes back to 0 instead of resting at the clip's end.
    EXPECT_EQ(gun.playbackTime(), 0);
}

TEST_F(AudioSourceTest, ALoopPlaysUntilStoppedOrDisabled) {
    auto& engineHum = source("Car");
    engineHum.loop = true;
    engineHum.Play();
    advance(3.2);
    EXPECT_TRUE(engineHum.isPlaying());
    // 3.2 s is six whole passes of the 0.5 s clip (3.0 s) and 0.2 s of the seventh. The tolerance
    // is a little more than one frame of about 0.017 s.
    EXPECT_NEAR(engineHum.playbackTime(), 0.2, 0.02);
    engineHum.Stop();
    EXPECT_FALSE(engineHum.isPlaying());

    engineHum.Play();
    engineHum.setEnabled(false);
    EXPECT_FALSE(engineHum.isPlaying()) << "a source that stops being live stops";
}

TEST_F(AudioSourceTest, PlayOnAwakePlaysEachTimeTheSourceGoesLive) {
    AudioSource* built = nullptr;
    {
        // Outside a batch, addComponent would make the source live at once, before playOnAwake and
        // the clip have their values. Closing the batch runs the held-back activation with the
        // fields in place.
        engine::World::Batch scene(world());  // as a scene build sets the fields before anything goes live
        built = &source("Music", true);
        EXPECT_FALSE(built->isPlaying());
    }
    AudioSource& music = *built;
    EXPECT_TRUE(music.isPlaying());
    music.gameObject().setActive(false);
    music.gameObject().setActive(true);
    // One play comes from the end of the batch and one from switching the object off and on.
    EXPECT_EQ(plays().size(), 2u);
    EXPECT_EQ(world().subsystem<engine::AudioSystem>().totalPlays(), 2u);
}

TEST_F(AudioSourceTest, PlayingAnInactiveSourceOrOneWithoutAClipIsAnErrorLine) {
    auto& off = source("Off");
    // Neither refusal throws: the call returns, the journal stays empty, and the log line names
    // the object at fault.
    off.setEnabled(false);
    off.Play();
    auto& empty = source("Empty");
    empty.clip = nullptr;
    empty.Play();
    EXPECT_FALSE(off.isPlaying());
    EXPECT_FALSE(empty.isPlaying());
    EXPECT_TRUE(world().subsystem<engine::AudioSystem>().plays().empty());
    EXPECT_TRUE(log.has(engine::LogLevel::Error, "AudioSource on \"Off\" is not active and enabled: nothing played"));
    EXPECT_TRUE(log.has(engine::LogLevel::Error, "AudioSource on \"Empty\" has no clip: nothing played"));
}

TEST_F(AudioSourceTest, ALoopingSourceWaitsForItsCallerAndComesBackOnlyWhenAwakePlayIsAsked) {
    auto hum = std::make_shared<const AudioClip>("hum", 2.0);
    GameObject& car = GameObject::create("Car");
    GameObject& crowd = GameObject::create("Crowd");
    AudioSource& engine = engine::addLoopingSource(
        car, hum, {.volume = 0.2f, .priority = 170, .minDistance = 3, .maxDistance = 35, .playOnAwake = false});
    AudioSource& murmur = engine::addLoopingSource(crowd, hum, {.volume = 7, .spatial = false});
    // The murmur leaves playOnAwake at its default and the car turns it off, yet neither sounds
    // after being added. The setting first matters when the objects are reactivated below.
    step();
    EXPECT_TRUE(plays().empty()) << "added live, but nothing plays until asked";
    EXPECT_TRUE(engine.loop);
    EXPECT_EQ(engine.clip, hum);
    EXPECT_FLOAT_EQ(engine.volume(), 0.2f);
    EXPECT_EQ(engine.priority, 170);
    EXPECT_FLOAT_EQ(engine.minDistance, 3);
    EXPECT_FLOAT_EQ(engine.maxDistance, 35);
    EXPECT_FLOAT_EQ(murmur.volume(), 1) << "clamped like any volume";
    EXPECT_FALSE(murmur.spatial);
    EXPECT_EQ(murmur.priority, 128) << "what is left out keeps a source's default";
    EXPECT_FLOAT_EQ(murmur.maxDistance, 60);

    // Going live again is what asks for awake play. The car declined it, so the single journal
    // entry belongs to the crowd.
    for (GameObject* o : {&car, &crowd}) o->setActive(false);
    for (GameObject* o : {&car, &crowd}) o->setActive(true);
    ASSERT_EQ(plays().size(), 1u);
    EXPECT_EQ(plays()[0].objectName, "Crowd");
    EXPECT_TRUE(plays()[0].loop);
}

TEST_F(AudioSourceTest, TheJournalKeepsTheLatestPlays) {
    auto& gun = source("Gun");
    // With five plays beyond the cap the journal stops at kMaxKept entries while the total keeps
    // counting, so the two end up 5 apart.
    for (std::size_t i = 0; i < engine::AudioSystem::kMaxKept + 5; ++i) gun.Play();
    auto& audio = world().subsystem<engine::AudioSystem>();
    EXPECT_EQ(audio.plays().size(), engine::AudioSystem::kMaxKept);
    EXPECT_EQ(audio.totalPlays(), engine::AudioSystem::kMaxKept + 5);
}

TEST(AudioClipTest, ALengthMustBeFiniteAndNotNegative) {
    EXPECT_THROW(AudioClip("a", -1), std::invalid_argument);
    // NaN does not compare as less than zero, so a check of the sign alone would let it through. A
    // length of exactly 0 is accepted.
    EXPECT_THROW(AudioClip("a", NAN), std::invalid_argument);
    EXPECT_EQ(AudioClip("blip", 0).length(), 0);
}

}  // namespace

namespace {

class OneShotTest : public AudioSourceTest {};

TEST_F(OneShotTest, OneShotsPlayOverTheClipAndLeaveItAlone) {
    auto& hero = source("Hero");
    hero.setVolume(0.5f);
    auto longShout = std::make_shared<const AudioClip>("shout", 2.0);
    hero.PlayOneShot(longShout, 3);
    // isPlaying covers one-shots as well as the source's own clip, while playbackTime follows the
    // clip alone.
    EXPECT_TRUE(hero.isPlaying());
    EXPECT_EQ(hero.playbackTime(), 0) << "the source's own clip is not playing";
    // Both sounds start at the same game time. The clip ends at 0.5 s and the shout at 2.0 s, so
    // the source is still playing at 1.0 s and finished at 2.1 s.
    hero.Play();
    advance(1.0);  // the shot clip (0.5 s) is over, the shout is not
    EXPECT_TRUE(hero.isPlaying());
    advance(1.1);
    EXPECT_FALSE(hero.isPlaying());

    ASSERT_EQ(plays().size(), 2u);
    EXPECT_TRUE(plays()[0].oneShot);
    EXPECT_EQ(plays()[0].clipName, "shout");
    EXPECT_FLOAT_EQ(plays()[0].volume, 1) << "0.5 × 3, clamped";
    EXPECT_FALSE(plays()[1].oneShot);
    EXPECT_EQ(hero.clip->name(), "shot");

    hero.PlayOneShot(longShout);
    hero.Stop();
    EXPECT_FALSE(hero.isPlaying()) << "Stop ends one-shots too";
    // The source still has its own clip here; a null argument is refused rather than replaced by
    // that clip.
    hero.PlayOneShot(nullptr);
    EXPECT_TRUE(log.has(engine::LogLevel::Error, "AudioSource on \"Hero\" has no clip: nothing played"));
}

}  // namespace

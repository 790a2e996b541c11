// Clips: sampling between keys, repair of bad definitions, and which events a
// stretch of play passes.

#include "engine/anim/animation_clip.h"

#include <gtest/gtest.h>

#include <limits>

#include "tests/engine/anim/anim_test_clips.h"
#include "tests/support/engine_test.h"

namespace {

using anim_test::aboutX;
using anim_test::angleBetween;
using testing_support::EngineTest;
using engine::AnimationClip;

using AnimationClipTest = EngineTest;

// Builds clips from hand-written definitions and checks what they answer. AnimationClip::create
// takes the definition and mends it, so later calls work on sorted, finite keys. From there sample
// turns a track index and a time into a bone pose, clipTime maps running time into the clip, and
// crossedEvents lists the events in a stretch of running time. The one-bone clips of anim_test
// keep expected values down to single angles.
TEST_F(AnimationClipTest, SamplesInterpolateBetweenKeysAndHoldOutsideThem) {
    engine::Quaternion ninety = aboutX(90);
    // The same rotation as ninety with the opposite sign. Blending to it without choosing the
    // nearer sign would, halfway from 0°, give 135° the other way round instead of 45°.
    engine::Quaternion ninetyOtherSign{-ninety.x, -ninety.y, -ninety.z, -ninety.w};
    engine::AnimationClipDefinition d{"keys", 2, false, {}, {}};
    d.tracks.push_back({"Arm", {{0.5f, {0, 0, 0}}, {1.5f, {2, 0, 0}}}, {{0.5f, aboutX(0)}, {1.5f, ninety}}});
    // No position keys, so x must come from the rest pose as 9.
    d.tracks.push_back({"Hand", {}, {{0, aboutX(0)}, {1, ninetyOtherSign}, {2, aboutX(0.01f)}}});
    auto clip = AnimationClip::create(std::move(d));
    engine::BonePose rest{{9, 9, 9}, aboutX(-30)};
    // Worked row: track 0 at 0.75 s is a quarter of the way from the key at 0.5 to the one at 1.5,
    // so x is 0.5 and the angle 22.5°.
    struct Case {
        std::size_t track;
        float time;
        float x;
        float degrees;
    } cases[] = {
        {0, 0.0f, 0, 0},   {0, 0.5f, 0, 0},     {0, 0.75f, 0.5f, 22.5f}, {0, 1.0f, 1, 45},
        {0, 1.5f, 2, 90},  {0, 2.0f, 2, 90},    {1, 0.5f, 9, 45},        {1, 0.25f, 9, 22.5f},
        {1, 1.5f, 9, 45},  {1, 1.999f, 9, 0.1f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "track " << c.track << " at " << c.time);
        engine::BonePose p = clip->sample(c.track, c.time, rest);
        EXPECT_NEAR(p.position.x, c.x, 1e-5) << "a channel without keys keeps the rest value";
        EXPECT_NEAR(angleBetween(p.rotation, aboutX(c.degrees)), 0, 0.01) << "along the shorter arc";
    }
}

TEST_F(AnimationClipTest, ClipTimeWrapsForALoopAndHoldsTheEndOtherwise) {
    auto loop = anim_test::hold("loop", 0, 2, true);
    auto once = anim_test::hold("once", 0, 2, false);
    EXPECT_FLOAT_EQ(loop->clipTime(0.5), 0.5f);
    // Two whole laps of 2 s are taken off 5, leaving 1.
    EXPECT_FLOAT_EQ(loop->clipTime(5.0), 1.0f);
    EXPECT_FLOAT_EQ(once->clipTime(5.0), 2.0f);
    EXPECT_FLOAT_EQ(once->clipTime(-1.0), 0.0f);
}

TEST_F(AnimationClipTest, BadDefinitionsAreRepairedWithAnErrorLine) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    engine::AnimationClipDefinition d{"broken", -1, true, {}, {}};
    // One fault per channel: a time that is not a number and one past the end, then two keys in
    // the wrong order. The end is that of the mended length, 1, so the key at 5 moves to 1.
    d.tracks.push_back({"Arm", {{nan, {0, 0, 0}}, {5, {1, 0, 0}}}, {{0.8f, aboutX(40)}, {0.2f, aboutX(10)}}});
    d.tracks.push_back({"Arm", {}, {}});
    d.events.push_back({0.5f, "", std::nullopt});
    d.events.push_back({0.9f, "late", std::nullopt});
    d.events.push_back({0.1f, "early", std::nullopt});
    auto clip = AnimationClip::create(std::move(d));

    EXPECT_FLOAT_EQ(clip->length(), 1.0f);
    EXPECT_TRUE(log.contains("Animation clip 'broken': length -1"));
    // The first track of a name wins; the position key checked below exists only in that one.
    ASSERT_EQ(clip->tracks().size(), 1u);
    EXPECT_TRUE(log.contains("a second track for 'Arm' is ignored"));
    const auto& track = clip->tracks()[0];
    ASSERT_EQ(track.positions.size(), 1u) << "the key that is not finite is dropped";
    EXPECT_FLOAT_EQ(track.positions[0].time, 1.0f) << "clamped into the clip";
    EXPECT_FLOAT_EQ(track.rotations[0].time, 0.2f) << "sorted by time";
    ASSERT_EQ(clip->events().size(), 2u);
    EXPECT_EQ(clip->events()[0].operation, "early");
    EXPECT_TRUE(log.contains("dropped an event without an operation name"));
}

TEST_F(AnimationClipTest, EventsArePassedOncePerCrossingAlsoAcrossLaps) {
    std::vector<engine::AnimationEvent> events = {{0.0f, "start", {}}, {0.5f, "mid", {}}};
    auto loop = anim_test::hold("loop", 0, 1, true, events);
    auto once = anim_test::hold("once", 0, 1, false, events);
    // A stretch includes its start and excludes its end, so stretches laid end to end pass an
    // event once. Times run on across laps: 0.4 to 2.6 meets 0.5, 1.0, 1.5, 2.0 and 2.5.
    struct Case {
        // A plain pointer; loop and once above keep the clips alive.
        const AnimationClip* clip;
        double from, to;
        std::vector<std::string> passed;
    } cases[] = {
        {loop.get(), 0.0, 0.25, {"start"}},
        {loop.get(), 0.25, 0.5, {}},
        {loop.get(), 0.25, 0.75, {"mid"}},
        {loop.get(), 0.75, 1.25, {"start"}},
        {loop.get(), 0.4, 2.6, {"mid", "start", "mid", "start", "mid"}},
        {loop.get(), 0.5, 0.5, {}},
        {once.get(), 0.0, 5.0, {"start", "mid"}},
        {once.get(), 0.75, 5.0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.clip->name() << " " << c.from << ".." << c.to);
        std::vector<const engine::AnimationEvent*> out;
        c.clip->crossedEvents(c.from, c.to, out);
        std::vector<std::string> names;
        for (auto* e : out) names.push_back(e->operation);
        EXPECT_EQ(names, c.passed);
    }
}

}  // namespace

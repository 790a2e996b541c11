// The humanoid clips: they address the rig's bones and really move them.

#include "engine/anim/humanoid_clips.h"

#include <gtest/gtest.h>

#include "engine/anim/animator.h"
#include "engine/anim/humanoid_rig.h"
#include "engine/core/game_object.h"
#include "tests/engine/anim/anim_test_clips.h"
#include "tests/support/engine_test.h"

namespace {

using anim_test::angleBetween;
using engine::AnimationClip;
using engine::HumanoidBone;
using engine::HumanoidClips;
using engine::HumanoidRig;
using testing_support::EngineTest;

using HumanoidClipsTest = EngineTest;

/// The pose of every rig bone after `seconds` of `clip` on a fresh rig.
std::array<engine::BonePose, HumanoidRig::kBoneCount> poseAfter(std::shared_ptr<const AnimationClip> clip,
                                                               double seconds) {
    // Samples the clip directly, without an animator or game objects. Entries are indexed by the
    // bone's enum value, and a bone that the clip has no track for keeps its rest pose.
    std::array<engine::BonePose, HumanoidRig::kBoneCount> out{};
    for (std::size_t i = 0; i < HumanoidRig::kBoneCount; ++i) {
        auto bone = static_cast<HumanoidBone>(i);
        engine::BonePose rest{HumanoidRig::info(bone).restPosition, {}};
        out[i] = rest;
        // Tracks are matched to bones by path. clipTime() turns the elapsed seconds into a time
        // within the clip before sampling.
        for (std::size_t t = 0; t < clip->tracks().size(); ++t)
            if (clip->tracks()[t].path == HumanoidRig::path(bone)) out[i] = clip->sample(t, clip->clipTime(seconds), rest);
    }
    return out;
}

// The largest angle, in degrees, between the two poses over all bones. Only rotations count, so a
// clip that merely shifts bones would score 0.
float largestTurn(const std::array<engine::BonePose, HumanoidRig::kBoneCount>& a,
                  const std::array<engine::BonePose, HumanoidRig::kBoneCount>& b) {
    float most = 0;
    for (std::size_t i = 0; i < a.size(); ++i) most = std::max(most, angleBetween(a[i].rotation, b[i].rotation));
    return most;
}

TEST_F(HumanoidClipsTest, EveryClipAnimatesOnlyBonesOfTheRig) {
    auto& root = engine::GameObject::create("Hero").transform();
    HumanoidRig::build(root);
    // Adding a clip means raising this number, and giving the clip a row in the next test, which
    // covers the twelve besides idle.
    ASSERT_EQ(HumanoidClips::all().size(), 13u);
    for (const auto& clip : HumanoidClips::all()) {
        SCOPED_TRACE(clip->name());
        EXPECT_EQ(HumanoidClips::byName(clip->name()), clip);
        EXPECT_FALSE(clip->tracks().empty());
        // Looked up from the rig's root, as an animator on that object would do; a misspelt path
        // shows up here as null.
        for (const auto& track : clip->tracks()) EXPECT_NE(root.find(track.path), nullptr) << track.path;
    }
    EXPECT_EQ(HumanoidClips::byName("Moonwalk"), nullptr);
    EXPECT_TRUE(log.lines().empty()) << "the clips are made without faults";
}

TEST_F(HumanoidClipsTest, PosesDifferFromIdleAndMoveOverTime) {
    // A single idle pose serves as the yardstick for all clips below.
    auto idle = poseAfter(HumanoidClips::idle(), 0.25);
    struct Case {
        std::shared_ptr<const AnimationClip> clip;
        float awayFromIdle;  // degrees some bone turns away from the idle pose, at least
    } cases[] = {{HumanoidClips::walk(), 20},     {HumanoidClips::fastWalk(), 25}, {HumanoidClips::run(), 35},
                 {HumanoidClips::shoot(), 60},    {HumanoidClips::cast(), 60},     {HumanoidClips::fall(), 40},
                 {HumanoidClips::dead(), 60},     {HumanoidClips::lookAround(), 20}, {HumanoidClips::wave(), 90},
                 {HumanoidClips::talk(), 90},     {HumanoidClips::dance(), 60},    {HumanoidClips::clap(), 40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clip->name());
        float away = 0, moved = 0;
        auto start = poseAfter(c.clip, 0);
        // Samples run from 0.1 to about 0.9 of the length. The ends are left out, since a looping
        // clip returns there to the start pose it is compared with.
        for (float u = 0.1f; u < 1; u += 0.1f) {
            auto pose = poseAfter(c.clip, c.clip->length() * u);
            // Both values are maxima over all samples, so one bone at one moment is enough to
            // pass.
            away = std::max(away, largestTurn(idle, pose));
            moved = std::max(moved, largestTurn(start, pose));
        }
        EXPECT_GT(away, c.awayFromIdle);
        EXPECT_GT(moved, 10.0f) << "the limbs move during the clip";
    }
}

// Checks the whole path from clip through animator to world positions. The feet are compared with
// each other, so the hero's own place does not matter.
TEST_F(HumanoidClipsTest, AWalkingAnimatorSwingsTheLegsInTurn) {
    auto& hero = engine::GameObject::create("Hero");
    auto bones = HumanoidRig::build(hero.transform());
    auto c = engine::AnimatorController::create({"Walk", {}, {{"Walk", HumanoidClips::walk()}}, {}, ""});
    hero.addComponent<engine::Animator>(c);
    auto& left = *bones[static_cast<std::size_t>(HumanoidBone::LeftFoot)];
    auto& right = *bones[static_cast<std::size_t>(HumanoidBone::RightFoot)];
    // The bones carry the pose of 15 / 60 = 0.25 s after this call; the next 30 steps bring it to
    // 45 / 60 = 0.75 s.
    step(15, 1.0 / 60);  // a quarter of the 1 s lap: the left leg forward
    EXPECT_GT(left.position().z, right.position().z + 0.3f);
    step(30, 1.0 / 60);  // three quarters: the right one
    EXPECT_GT(right.position().z, left.position().z + 0.3f);
}

// The controller has this one state and no transitions, so the hero stays in whatever pose the
// clip ends with.
TEST_F(HumanoidClipsTest, TheDeadClipEndsLyingOnTheBack) {
    auto& hero = engine::GameObject::create("Hero");
    auto bones = HumanoidRig::build(hero.transform());
    auto c = engine::AnimatorController::create({"Dead", {}, {{"Dead", HumanoidClips::dead()}}, {}, ""});
    hero.addComponent<engine::Animator>(c);
    step(120);
    auto& head = *bones[static_cast<std::size_t>(HumanoidBone::Head)];
    // Low alone could also mean sitting or kneeling; together with the next check on z it means
    // the body is stretched out behind the root.
    EXPECT_LT(head.position().y, 0.5f);
    EXPECT_LT(head.position().z, -0.8f) << "fallen backwards";
}

}  // namespace

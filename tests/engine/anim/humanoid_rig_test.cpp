// The humanoid rig: sixteen bones where their paths say, standing upright.

#include "engine/anim/humanoid_rig.h"

#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "tests/support/engine_test.h"

namespace {

using engine::HumanoidBone;
using engine::HumanoidRig;
using testing_support::EngineTest;

using HumanoidRigTest = EngineTest;

// Builds the humanoid rig under a fresh root and checks that each bone found by its path is the
// very transform the builder returned, that the rest pose puts the parts where a standing figure
// has them, and that the smaller crowd rig agrees with the full one. Both builders return arrays
// indexed by the numeric value of HumanoidBone, which is why the loops cast the index to a bone.
// Paths start below the root and leave its name out.
TEST_F(HumanoidRigTest, EveryBoneSitsAtItsPathBelowTheRoot) {
    auto& root = engine::GameObject::create("Hero").transform();
    auto bones = HumanoidRig::build(root);
    for (std::size_t i = 0; i < HumanoidRig::kBoneCount; ++i) {
        auto bone = static_cast<HumanoidBone>(i);
        SCOPED_TRACE(HumanoidRig::path(bone));
        EXPECT_EQ(root.find(HumanoidRig::path(bone)), bones[i]);
        EXPECT_EQ(bones[i]->gameObject().name(), HumanoidRig::info(bone).name);
    }
    EXPECT_EQ(HumanoidRig::path(HumanoidBone::LeftHand), "Hips/Spine/Chest/LeftUpperArm/LeftLowerArm/LeftHand");
    EXPECT_EQ(HumanoidRig::path(HumanoidBone::RightFoot), "Hips/RightUpperLeg/RightLowerLeg/RightFoot");
}

TEST_F(HumanoidRigTest, AtRestTheFigureStandsOnTheGroundFacingForward) {
    auto& root = engine::GameObject::create("Hero").transform();
    root.setPosition({5, 0, 0});
    auto bones = HumanoidRig::build(root);
    // Positions take in the root's own offset, so with the root at x 5 the hands are compared with
    // 5 rather than 0.
    auto at = [&](HumanoidBone b) { return bones[static_cast<std::size_t>(b)]->position(); };
    EXPECT_GT(at(HumanoidBone::Head).y, 1.5f);
    EXPECT_NEAR(at(HumanoidBone::LeftFoot).y, 0.06f, 0.01f);
    EXPECT_LT(at(HumanoidBone::LeftHand).x, 5.0f) << "left is -x";
    EXPECT_GT(at(HumanoidBone::RightHand).x, 5.0f);
    EXPECT_GT(at(HumanoidBone::Chest).y, at(HumanoidBone::Hips).y);
}

TEST_F(HumanoidRigTest, TheCrowdsRigIsElevenBonesStandingAsTheFullOnesDo) {
    auto& full = engine::GameObject::create("Full").transform();
    auto& crowd = engine::GameObject::create("Crowd").transform();
    auto all = HumanoidRig::build(full);
    auto some = HumanoidRig::buildCrowd(crowd);
    std::size_t count = 0;
    for (std::size_t i = 0; i < HumanoidRig::kBoneCount; ++i) {
        auto bone = static_cast<HumanoidBone>(i);
        SCOPED_TRACE(HumanoidRig::info(bone).name);
        // A bone left out of the crowd rig keeps its slot, as a null with an empty path, so one
        // index means the same bone in both arrays.
        if (!HumanoidRig::inCrowdRig(bone)) {
            EXPECT_EQ(some[i], nullptr);
            EXPECT_EQ(HumanoidRig::crowdPath(bone), "");
            continue;
        }
        ++count;
        EXPECT_EQ(crowd.find(HumanoidRig::crowdPath(bone)), some[i]);
        // Neither root is moved, so the two rigs can be compared directly. A bone whose parent was
        // left out must take over that parent's offset to stay in place.
        EXPECT_LT(engine::Vector3::distance(some[i]->position(), all[i]->position()), 1e-5f) << "at rest, where the full rig's is";
    }
    EXPECT_EQ(count, HumanoidRig::kCrowdBoneCount);
    EXPECT_EQ(crowd.childCount(), 1u);
    EXPECT_EQ(HumanoidRig::crowdPath(HumanoidBone::Head), "Hips/Chest/Head");
    EXPECT_EQ(HumanoidRig::crowdPath(HumanoidBone::RightLowerArm), "Hips/Chest/RightUpperArm/RightLowerArm");
}

}  // namespace

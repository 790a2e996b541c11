// The character controllers: what each trigger shows, death from anywhere,
// and the hero's power-casting swap.

#include "engine/anim/humanoid_controller.h"

#include <gtest/gtest.h>

#include "engine/anim/animator.h"
#include "engine/anim/humanoid_rig.h"
#include "engine/core/game_object.h"
#include "tests/support/engine_test.h"

namespace {

using engine::HumanoidController;
using testing_support::EngineTest;

// Each test puts one of the character controllers on a complete humanoid rig, sets parameters as
// game code would, lets the cross-fades run out and then reads the state's name. Characters made
// earlier in a test stay in the world and are stepped along with later ones.
class HumanoidControllerTest : public EngineTest {
protected:
    engine::Animator& character(std::shared_ptr<const engine::AnimatorController> c) {
        auto& object = engine::GameObject::create("Pedestrian");
        engine::HumanoidRig::build(object.transform());
        return object.addComponent<engine::Animator>(std::move(c));
    }
    /// Enough frames for any of these cross-fades to finish.
    void settle() { step(30); }
};

// A controller swap keeps only parameters that exist on both sides with the same type. Sharing one
// set is what lets "speed" survive the casting swap further down.
TEST_F(HumanoidControllerTest, TheControllersAreMadeWithoutFaultsAndShareTheirParameters) {
    for (const auto& c : {HumanoidController::standard(), HumanoidController::pedestrian(), HumanoidController::casting()}) {
        SCOPED_TRACE(c->name());
        for (int i = 1; i <= 7; ++i) EXPECT_GE(c->parameterIndex("isheat" + std::to_string(i)), 0);
        EXPECT_EQ(c->parameters().size(), HumanoidController::parameters().size());
    }
    EXPECT_TRUE(log.lines().empty()) << log.lines().front().text;
}

TEST_F(HumanoidControllerTest, EachPedestrianTriggerShowsItsAnimation) {
    // Entry i belongs to trigger "isheat" followed by i + 1, so "isheat3" shows "Walk".
    const char* shows[] = {"LookAround", "Wave", "Walk", "Talk", "Dance", "Clap", "FastWalk"};
    for (int i = 0; i < 7; ++i) {
        std::string trigger = "isheat" + std::to_string(i + 1);
        SCOPED_TRACE(trigger);
        auto& a = character(HumanoidController::pedestrian());
        // One step before the trigger is set, so Idle is seen as the resting state and not just as
        // the starting value.
        step();
        EXPECT_EQ(a.currentStateName(), "Idle");
        a.SetTrigger(trigger);
        settle();
        EXPECT_EQ(a.currentStateName(), shows[i]);
        // A trigger still set here would fire again as soon as the character came back to a state
        // that uses it.
        EXPECT_FALSE(a.isTriggerSet(trigger));
    }
}

TEST_F(HumanoidControllerTest, FastWalkAndBackToWalkingOnEveryController) {
    for (const auto& c : {HumanoidController::pedestrian(), HumanoidController::standard()}) {
        SCOPED_TRACE(c->name());
        auto& a = character(c);
        a.SetTrigger("isheat3");
        settle();
        a.SetTrigger("isheat7");
        settle();
        EXPECT_EQ(a.currentStateName(), "FastWalk");
        a.SetTrigger("isheat3");
        // One step lets the trigger start the change before the speed is raised, so the trigger
        // and not the speed is what leaves FastWalk.
        step(1);
        // Comparing pointers works because standard() returns the same shared controller on each
        // call. On this one, walking also depends on "speed".
        if (c == HumanoidController::standard()) a.SetFloat("speed", 1);  // the motor walks on
        settle();
        EXPECT_EQ(a.currentStateName(), "Walk");
        a.SetTrigger("isheat7");
        settle();
        EXPECT_EQ(a.currentStateName(), "FastWalk") << "no trigger was left over";
    }
}

TEST_F(HumanoidControllerTest, DeathComesFromAnyStateAndHolds) {
    auto& a = character(HumanoidController::standard());
    a.SetFloat("speed", 5);
    // Two waits, 60 steps in all, leave time for more than one cross-fade on the way to Run.
    settle();
    settle();
    EXPECT_EQ(a.currentStateName(), "Run");
    // A bool, unlike a trigger, is not used up by the transition it allows, so it goes on holding
    // while the character is dead.
    a.SetBool("isDead", true);
    settle();
    EXPECT_EQ(a.currentStateName(), "Dead");
    a.SetTrigger("shoot");
    a.SetTrigger("isheat7");
    // Far longer than settle(), so a late transition out of Dead would show as well.
    step(120);
    EXPECT_EQ(a.currentStateName(), "Dead") << "the dead do not shoot or walk";
    // Those triggers would wait for the character to stand up, as any unused trigger waits.
    a.ResetTrigger("shoot");
    a.ResetTrigger("isheat7");
    a.SetBool("isDead", false);
    settle();
    EXPECT_EQ(a.currentStateName(), "Idle");
}

// Follows one cast from start to end: the casting controller replaces the standard one, plays its
// clip and is swapped out again, with "speed" set just once at the beginning.
TEST_F(HumanoidControllerTest, TheHeroCastsAndGetsItsNormalControllerBack) {
    auto& a = character(HumanoidController::standard());
    a.SetFloat("speed", 1);
    settle();
    ASSERT_EQ(a.currentStateName(), "Walk");
    a.setRuntimeAnimatorController(HumanoidController::casting());
    // Checked without a step in between, as a swap enters the new default state at once.
    EXPECT_EQ(a.currentStateName(), "Cast");
    step(90);
    EXPECT_EQ(a.currentStateName(), "Idle") << "the cast plays once";
    a.setRuntimeAnimatorController(HumanoidController::standard());
    // The standard controller starts over at Idle although it was taken away in Walk.
    EXPECT_EQ(a.currentStateName(), "Idle");
    EXPECT_FLOAT_EQ(a.GetFloat("speed"), 1) << "kept across both swaps";
    settle();
    // Nothing has set the speed again, so it is the kept value of 1 that brings back Walk.
    EXPECT_EQ(a.currentStateName(), "Walk");
}

TEST_F(HumanoidControllerTest, TheCrowdsControllerPosesItsLighterRigAsThePedestriansPosesTheFullOne) {
    using engine::HumanoidBone;
    using engine::HumanoidRig;
    // Every animation the crowd plays, on both rigs side by side: each bone the crowd's rig has
    // stands where the full rig's does, though its chest now also does what the spine did.
    for (int i = 1; i <= 7; ++i) {
        SCOPED_TRACE("isheat" + std::to_string(i));
        // The previous round's rigs go first, so each round compares just its own pair.
        for (engine::GameObject* root : world().roots()) root->destroy();
        step();
        auto& full = engine::GameObject::create("Full");
        auto& crowd = engine::GameObject::create("Crowd");
        auto fullBones = HumanoidRig::build(full.transform());
        auto crowdBones = HumanoidRig::buildCrowd(crowd.transform());
        auto& a = full.addComponent<engine::Animator>(HumanoidController::pedestrian());
        auto& b = crowd.addComponent<engine::Animator>(HumanoidController::crowd());
        a.SetTrigger("isheat" + std::to_string(i));
        // Both triggers are set before the same step, so the two animators run in lockstep and can
        // be compared frame by frame.
        b.SetTrigger("isheat" + std::to_string(i));
        float worst = 0, moved = 0;
        for (int frame = 0; frame < 90; ++frame) {
            step();
            for (std::size_t k = 0; k < HumanoidRig::kBoneCount; ++k) {
                // The crowd's rig leaves some bones out, and their entries are null.
                if (!crowdBones[k]) continue;
                // World positions are comparable because neither root is moved from where it was
                // created. This is also where a chest that failed to take over the spine's turn
                // would show.
                worst = std::max(worst, engine::Vector3::distance(crowdBones[k]->position(), fullBones[k]->position()));
                moved = std::max(moved, engine::Vector3::distance(crowdBones[k]->localPosition(),
                                                                   HumanoidRig::crowdRestPosition(HumanoidBone(k))));
            }
            // An unturned bone has |w| = 1, so 1 - |w| grows with the chest's turn. The absolute
            // value is needed because a quaternion and its negative are the same rotation. Turning
            // leaves a bone's own local position alone, so the distance above would miss it.
            moved = std::max(moved, 1 - std::fabs(crowdBones[std::size_t(HumanoidBone::Chest)]->localRotation().w));
        }
        // Two rigs could also agree by both standing still in the wrong state, so the names are
        // compared and some movement is required too.
        EXPECT_EQ(b.currentStateName(), a.currentStateName());
        EXPECT_LT(worst, 0.01f) << "a bone of the crowd's rig strays from the full rig's";
        EXPECT_GT(moved, 0.0f) << "it animates at all";
    }
    // The log is not cleared between rounds, so this one check covers all seven animations on both
    // rigs.
    EXPECT_EQ(log.count("not below the object"), 0) << "every track finds its bone";
}

}  // namespace

// The animation subsystem: who is advanced, in which order, and what happens
// when an event changes the list while it is walked.

#include "engine/anim/animation_system.h"

#include <gtest/gtest.h>

#include "engine/anim/animator.h"
#include "engine/core/behaviour.h"
#include "tests/engine/anim/anim_test_clips.h"
#include "tests/support/engine_test.h"

namespace {

using engine::AnimatorController;
using testing_support::EngineTest;

// Watches the order in which the animation system advances animators by letting their clips call
// back into the test. Each character's clip has an event at time 0 that runs "beat" on its object,
// and the call notes the object's name here. A step of the world then leaves a list of who ran and
// in what order. Some callbacks also switch off or create animators, changing the system's list in
// the middle of its walk.
std::vector<std::string> g_calls;

/// Notes its object's name on "beat"; may switch another animator off first.
class Beat : public engine::Behaviour {
public:
    void beat() {
        g_calls.push_back(name());
        if (auto* other = silence.get()) other->setEnabled(false);
    }
    std::span<const engine::Operation> operations() const override {
        // Static because the returned span only points at the array. The name has to match the
        // event's operation in the clip.
        static const engine::Operation ops[] = {engine::op<&Beat::beat>("beat")};
        return ops;
    }
    engine::Ref<engine::Animator> silence;
};

// The members are public so that Spawner can reach character through a fixture pointer.
class AnimationSystemTest : public EngineTest {
public:
    // The list is shared by the tests in this program, so each starts by emptying it.
    AnimationSystemTest() { g_calls.clear(); }
    /// A character whose clip calls "beat" at the start of every 0.5 s lap.
    engine::Animator& character(const std::string& name, bool enabled = true) {
        // Built on first use and shared by the characters of later tests too.
        static const auto controller = AnimatorController::create(
            {"Beat", {}, {{"Beat", anim_test::hold("beat", 0, 0.5f, true, {{0.0f, "beat", std::nullopt}})}}, {}, ""});
        auto& object = engine::GameObject::create(name);
        engine::GameObject::create("Arm", &object.transform());
        object.addComponent<Beat>();
        auto& a = object.addComponent<engine::Animator>(controller);
        a.setEnabled(enabled);
        return a;
    }
    std::size_t live() { return world().subsystem<engine::AnimationSystem>().size(); }
};

TEST_F(AnimationSystemTest, LiveAnimatorsJoinAndLeave) {
    auto& a = character("a");
    auto& b = character("b");
    EXPECT_EQ(live(), 2u);
    a.setEnabled(false);
    EXPECT_EQ(live(), 1u);
    b.gameObject().setActive(false);
    EXPECT_EQ(live(), 0u);
    a.setEnabled(true);
    b.gameObject().setActive(true);
    EXPECT_EQ(live(), 2u);
    a.gameObject().destroy();
    step();
    EXPECT_EQ(live(), 1u) << "a removed animator leaves";
}

TEST_F(AnimationSystemTest, AnimatorsAdvanceInCreationOrderWhateverOrderTheyWentLive) {
    auto& first = character("first", false);
    auto& second = character("second", false);
    auto& third = character("third", false);
    // Enabled as third, first, second, so a list kept in order of joining would give a different
    // result.
    third.setEnabled(true);
    first.setEnabled(true);
    second.setEnabled(true);
    step();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"first", "second", "third"}));
}

TEST_F(AnimationSystemTest, AnAnimatorSwitchedOffByAnEarlierOnesEventIsSkippedAtOnce) {
    auto& first = character("first");
    auto& second = character("second");
    character("third");
    first.gameObject().getComponent<Beat>()->silence = second;
    step();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"first", "third"}));
    // Its time has not moved either: the whole advance was skipped, not just the event.
    EXPECT_FLOAT_EQ(second.normalizedTime(), 0);

    g_calls.clear();
    first.gameObject().getComponent<Beat>()->silence = nullptr;
    second.setEnabled(true);
    // One step is shorter than the 0.5 s lap, so first and third meet no event this time. second
    // still stands at 0 and passes its own.
    step();
    EXPECT_EQ(g_calls, std::vector<std::string>{"second"}) << "its first frame comes now";
    EXPECT_EQ(live(), 3u);
}

TEST_F(AnimationSystemTest, SwitchingOffAnAnimatorThatHasRunSkipsNoneOfTheRest) {
    auto& first = character("first");
    auto& second = character("second");
    character("third");
    // first has already run when it is switched off. If its entry were taken out at once and the
    // rest moved down, a walk by index would jump over third.
    second.gameObject().getComponent<Beat>()->silence = first;
    step();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"first", "second", "third"}));
    EXPECT_FALSE(first.isLive());
}

TEST_F(AnimationSystemTest, AnAnimatorMadeByAnEventStartsInTheNextFrame) {
    struct Spawner : engine::Behaviour {
        void beat() { made = &owner->character("made"); }
        std::span<const engine::Operation> operations() const override {
            static const engine::Operation ops[] = {engine::op<&Spawner::beat>("beat")};
            return ops;
        }
        AnimationSystemTest* owner = nullptr;
        engine::Animator* made = nullptr;
    };
    // Long and not looping, so its only event spawns a single character however many steps follow.
    static const auto controller = AnimatorController::create(
        {"Once", {}, {{"Once", anim_test::hold("once", 0, 10, false, {{0.0f, "beat", std::nullopt}})}}, {}, ""});
    auto& object = engine::GameObject::create("spawner");
    auto& spawner = object.addComponent<Spawner>();
    // Must be set before the first step, since beat goes through this pointer.
    spawner.owner = this;
    object.addComponent<engine::Animator>(controller);
    step();
    ASSERT_NE(spawner.made, nullptr);
    // Still at 0 with no name noted, so it was not advanced in the frame that made it.
    EXPECT_FLOAT_EQ(spawner.made->normalizedTime(), 0);
    EXPECT_TRUE(g_calls.empty());
    step();
    EXPECT_EQ(g_calls, std::vector<std::string>{"made"});
}

}  // namespace

// The animator on the deterministic clock: triggers, conditions, cross-fades,
// controller swaps, events, enabling and culling. Frames of 0.125 s keep every
// time exact.

#include "engine/anim/animator.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "engine/core/behaviour.h"
#include "tests/engine/anim/anim_test_clips.h"
#include "tests/support/engine_test.h"

namespace {

using anim_test::aboutX;
using anim_test::angleBetween;
using engine::AnimatorCondition;
using engine::AnimatorController;
using engine::AnimatorControllerDefinition;
using engine::AnimatorParameter;
using engine::AnimatorTransitionDefinition;
using testing_support::EngineTest;

// One eighth is a power of two, so sums of steps carry no rounding error. Tests can therefore stop
// exactly on a boundary, such as 4 steps for 0.5 s, and tell "just reached" from "just before".
constexpr double kStep = 0.125;
const std::string kAny(AnimatorController::kAnyState);

/// Receives animation events and notes the arm's angle when each arrives.
class Receiver : public engine::Behaviour {
public:
    // Bound to the event name "hit" through operations(). The result of find() is used unchecked,
    // so the object carrying this component needs a child named "Arm".
    void hit(int power) {
        hits.push_back(power);
        armAtHit.push_back(angleBetween(transform().find("Arm")->localRotation(), aboutX(0)));
    }
    // Replaces the controller from inside an event of the animator on the same object. With next
    // left null it does nothing.
    void swapTo() { if (next) transform().gameObject().getComponent<engine::Animator>()->setRuntimeAnimatorController(next); }
    std::span<const engine::Operation> operations() const override {
        // Static because the returned span only points at the array; a local one would be gone
        // when the caller reads it.
        static const engine::Operation ops[] = {engine::op<&Receiver::hit>("hit"), engine::op<&Receiver::swapTo>("swapTo")};
        return ops;
    }
    // Filled in step with armAtHit: entry i of both vectors describes the same event.
    std::vector<int> hits;
    std::vector<float> armAtHit;
    std::shared_ptr<const AnimatorController> next;
};

// Gives every test a rig with one bone below it, the "Arm" that the test clips turn. A test
// attaches an animator, steps the clock with frames() and reads the result back as a state name or
// as the arm's angle.
class AnimatorTest : public EngineTest {
protected:
    // The arm is created below the rig, so rig has to be initialised first. Members are
    // initialised in the order of their declaration, which is why rig must stay declared above
    // arm.
    AnimatorTest() : rig(engine::GameObject::create("Rig")), arm(engine::GameObject::create("Arm", &rig.transform()).transform()) {}

    static std::vector<AnimatorParameter> parameters() {
        return {AnimatorParameter::trigger("go"), AnimatorParameter::boolean("down"),
                AnimatorParameter::floating("speed"), AnimatorParameter::integer("count")};
    }
    /// A holds the arm at 0°, B at 90°.
    static std::shared_ptr<const AnimatorController> pair(std::vector<AnimatorTransitionDefinition> transitions,
                                                          std::string name = "Pair") {
        // A is named as the default, so a test using this controller starts with the arm at 0° and
        // sees 90° only after a transition to B.
        return AnimatorController::create({std::move(name), parameters(),
                                           {{"A", anim_test::hold("a", 0)}, {"B", anim_test::hold("b", 90)}},
                                           std::move(transitions), "A"});
    }
    // A null controller is accepted as well; the test of bad names starts that way and sets one
    // later.
    engine::Animator& animator(std::shared_ptr<const AnimatorController> c) {
        return rig.addComponent<engine::Animator>(std::move(c));
    }
    float armDegrees() const { return angleBetween(arm.localRotation(), aboutX(0)); }
    void frames(int n) { step(n, kStep); }

    engine::GameObject& rig;
    engine::Transform& arm;
};

// Both directions wait for the same trigger, so a trigger that outlived its first use would send
// the animator straight back from B to A.
TEST_F(AnimatorTest, ATriggerTakesItsTransitionOnceAndIsConsumed) {
    auto& a = animator(pair({{"A", "B", {AnimatorCondition::trigger("go")}}, {"B", "A", {AnimatorCondition::trigger("go")}}}));
    frames(2);
    EXPECT_EQ(a.currentStateName(), "A");
    EXPECT_NEAR(armDegrees(), 0, 0.01);

    a.SetTrigger("go");
    // The transition has no duration, so state and pose both change within this one frame.
    frames(1);
    EXPECT_EQ(a.currentStateName(), "B") << "seen in the frame it was set";
    EXPECT_NEAR(armDegrees(), 90, 0.01);
    EXPECT_FALSE(a.isTriggerSet("go"));
    frames(4);
    EXPECT_EQ(a.currentStateName(), "B") << "a consumed trigger does not take B -> A";

    // Set and reset happen between two frames, so no update sees the trigger.
    a.SetTrigger("go");
    a.ResetTrigger("go");
    frames(1);
    EXPECT_EQ(a.currentStateName(), "B") << "a reset trigger is gone";
}

// A trigger is cleared by the transition that takes it, not by the passing of frames. Here it is
// set in A, where only "down" leads out, and is used up once B is reached.
TEST_F(AnimatorTest, ATriggerNoTransitionUsesStaysSetUntilOneDoes) {
    auto& a = animator(pair({{"B", "A", {AnimatorCondition::trigger("go")}},
                             {"A", "B", {AnimatorCondition::isTrue("down")}}}));
    a.SetTrigger("go");
    frames(3);
    EXPECT_TRUE(a.isTriggerSet("go")) << "nothing leaving A uses it";
    a.SetBool("down", true);
    frames(1);
    EXPECT_EQ(a.currentStateName(), "B");
    // Cleared so that A -> B cannot pull the animator out of A again.
    a.SetBool("down", false);
    frames(1);
    EXPECT_EQ(a.currentStateName(), "A") << "the waiting trigger takes B -> A at once";
    EXPECT_FALSE(a.isTriggerSet("go"));
}

// Runs the same any-state transition into A, the state already playing, with re-entry forbidden
// and allowed. The state name is "A" both times, so only the play time and the trigger tell the
// two apart.
TEST_F(AnimatorTest, AnAnyStateTransitionReentersItsTargetOnlyWhenAllowed) {
    for (bool toSelf : {false, true}) {
        SCOPED_TRACE(toSelf);
        AnimatorTransitionDefinition t{kAny, "A", {AnimatorCondition::trigger("go")}};
        t.canTransitionToSelf = toSelf;
        auto& object = engine::GameObject::create("o");
        // The clips need an "Arm" below the animated object; this object is not the fixture's rig,
        // so it gets its own.
        engine::GameObject::create("Arm", &object.transform());
        auto& a = object.addComponent<engine::Animator>(pair({t}));
        frames(4);
        a.SetTrigger("go");
        frames(1);
        EXPECT_EQ(a.currentStateName(), "A");
        // Four frames and the one after the trigger make 5 × 0.125 = 0.625 of the 1 s clip. A
        // re-entry in the fifth frame leaves the time at 0, without adding that frame's step.
        EXPECT_FLOAT_EQ(a.normalizedTime(), toSelf ? 0.0f : 0.625f) << "re-entered: played from the start";
        // A transition that is refused does not consume its trigger.
        EXPECT_EQ(a.isTriggerSet("go"), !toSelf);
    }
}

// One row for each outcome of a condition. The threshold itself satisfies neither greater nor, by
// the strict comparison, a value of 0.5 against 0.5, and untouched parameters count with their
// defaults.
TEST_F(AnimatorTest, ConditionsDecideOnTheParameterValues) {
    struct Case {
        const char* what;
        AnimatorCondition condition;
        std::function<void(engine::Animator&)> set;
        bool taken;
    } cases[] = {
        {"bool true", AnimatorCondition::isTrue("down"), [](auto& a) { a.SetBool("down", true); }, true},
        {"bool still false", AnimatorCondition::isTrue("down"), [](auto&) {}, false},
        {"bool false", AnimatorCondition::isFalse("down"), [](auto&) {}, true},
        {"float above", AnimatorCondition::greater("speed", 0.5f), [](auto& a) { a.SetFloat("speed", 0.6f); }, true},
        {"float at threshold", AnimatorCondition::greater("speed", 0.5f), [](auto& a) { a.SetFloat("speed", 0.5f); }, false},
        {"float below", AnimatorCondition::less("speed", 0.5f), [](auto& a) { a.SetFloat("speed", 0.4f); }, true},
        {"float not below", AnimatorCondition::less("speed", 0.5f), [](auto& a) { a.SetFloat("speed", 0.7f); }, false},
        {"int equals", AnimatorCondition::equals("count", 2), [](auto& a) { a.SetInteger("count", 2); }, true},
        {"int differs", AnimatorCondition::equals("count", 2), [](auto& a) { a.SetInteger("count", 3); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto& object = engine::GameObject::create(c.what);
        engine::GameObject::create("Arm", &object.transform());
        // The condition under test is the only way out of A, so the state after one frame is the
        // verdict.
        auto& a = object.addComponent<engine::Animator>(pair({{"A", "B", {c.condition}}}));
        c.set(a);
        frames(1);
        EXPECT_EQ(a.currentStateName(), c.taken ? "B" : "A");
    }
    // Checked once for all rows: no condition or setter used above may have logged a complaint.
    EXPECT_TRUE(log.lines().empty()) << log.lines().front().text;
}

// The fade weight is the time since the fade began divided by its duration. The frame that starts
// it counts as zero, so a 0.5 s fade ends four frames later, in the fifth frame overall.
TEST_F(AnimatorTest, ACrossFadeBlendsThePosesByElapsedTime) {
    // The last two values are the exit time, here none, and the fade's duration in seconds.
    auto& a = animator(pair({{"A", "B", {AnimatorCondition::trigger("go")}, std::nullopt, 0.5f}}));
    a.SetTrigger("go");
    frames(1);  // the fade starts: still all A
    EXPECT_TRUE(a.isInTransition());
    EXPECT_EQ(a.currentStateName(), "A");
    EXPECT_EQ(a.nextStateName(), "B");
    EXPECT_NEAR(armDegrees(), 0, 0.01);
    frames(2);  // 0.25 s of 0.5 s
    EXPECT_NEAR(armDegrees(), 45, 0.05) << "halfway between 0° and 90°";
    // Three frames into the fade: 0.375 / 0.5 = 0.75, and 0.75 × 90° = 67.5°.
    frames(1);
    EXPECT_NEAR(armDegrees(), 67.5, 0.05);
    frames(1);
    EXPECT_FALSE(a.isInTransition());
    EXPECT_EQ(a.currentStateName(), "B");
    EXPECT_EQ(a.nextStateName(), "");
    EXPECT_NEAR(armDegrees(), 90, 0.01);
    // B's clock starts with the fade, not at its end: 4 × 0.125 s of a 1 s clip is 0.5.
    EXPECT_NEAR(a.normalizedTime(), 0.5, 1e-6) << "B has played since the fade began";
}

// Exit times are in clip lengths, not seconds. With no conditions the exit time alone decides:
// three frames give 0.375 / 0.5 = 0.75, the fourth gives 1.0 and leaves.
TEST_F(AnimatorTest, ExitTimeLeavesAfterTheClipHasPlayed) {
    auto shot = anim_test::hold("shot", 45, 0.5f, false);
    auto c = AnimatorController::create(
        {"Shots", parameters(), {{"Shoot", shot}, {"Idle", anim_test::hold("idle", 0)}}, {{"Shoot", "Idle", {}, 1.0f}}, ""});
    auto& a = animator(c);
    frames(3);
    EXPECT_EQ(a.currentStateName(), "Shoot");
    frames(1);  // 0.5 s: normalized time 1
    EXPECT_EQ(a.currentStateName(), "Idle");
}

TEST_F(AnimatorTest, ALoopingExitTimeBelowOneWaitsForTheNextLap) {
    // A -> B at exit time 0.5 once "down" holds: set late in a lap, it waits for the next lap's middle.
    auto c = AnimatorController::create({"Laps", parameters(),
                                         {{"A", anim_test::hold("a", 0)}, {"B", anim_test::hold("b", 90)}},
                                         {{"A", "B", {AnimatorCondition::isTrue("down")}, 0.5f}}, ""});
    auto& a = animator(c);
    frames(5);  // 0.625 of the first lap
    a.SetBool("down", true);
    // Seven frames in all, 0.875 of the lap. The condition holds, but a time already past 0.5 does
    // not count as reaching it.
    frames(2);
    EXPECT_EQ(a.currentStateName(), "A") << "the middle of this lap has passed";
    frames(4);  // up to 1.375
    EXPECT_EQ(a.currentStateName(), "A");
    // The twelfth frame reaches 1.5, the middle of the second lap.
    frames(1);  // passes 1.5
    EXPECT_EQ(a.currentStateName(), "B");
}

// A swap takes effect at once, before any frame: the new controller's default state plays from 0.
// Parameter values survive only where name and type both match.
TEST_F(AnimatorTest, ASwappedControllerRestartsAtItsDefaultAndTheOldOneReturnsLater) {
    auto normal = pair({{"A", "B", {AnimatorCondition::trigger("go")}}}, "Normal");
    // Against the normal controller, "down" matches in name and type, "power" is new, and "speed"
    // is an integer here but a float there.
    auto casting = AnimatorController::create(
        {"Casting",
         {AnimatorParameter::boolean("down"), AnimatorParameter::floating("power", 2), AnimatorParameter::integer("speed")},
         {{"Idle", anim_test::hold("idle", 10)}, {"Cast", anim_test::ramp("cast", 0, 60, 1, false)}},
         {},
         "Cast"});
    auto& a = animator(normal);
    a.SetTrigger("go");
    a.SetBool("down", true);
    a.SetFloat("speed", 3);
    frames(3);
    ASSERT_EQ(a.currentStateName(), "B");

    a.setRuntimeAnimatorController(casting);
    EXPECT_EQ(a.runtimeAnimatorController(), casting);
    EXPECT_EQ(a.currentStateName(), "Cast");
    EXPECT_FLOAT_EQ(a.normalizedTime(), 0);
    EXPECT_TRUE(a.GetBool("down")) << "a parameter of the same name and type is kept";
    EXPECT_FLOAT_EQ(a.GetFloat("power"), 2) << "a new one starts at its default";
    EXPECT_EQ(a.GetInteger("speed"), 0) << "same name, other type: the default";
    // Four frames are 0.5 s of a 1 s ramp from 0° to 60°, hence 30°.
    frames(4);
    EXPECT_NEAR(armDegrees(), 30, 0.05) << "the new controller poses the bones";

    // The animator was in B when this controller was taken away. Its state is not remembered,
    // while "down" has been carried through both swaps.
    a.setRuntimeAnimatorController(normal);
    EXPECT_EQ(a.currentStateName(), "A") << "back at the default state, not where it was";
    EXPECT_TRUE(a.GetBool("down"));
    frames(1);
    EXPECT_NEAR(armDegrees(), 0, 0.01);
}

TEST_F(AnimatorTest, ASwapDropsARunningCrossFade) {
    auto normal = pair({{"A", "B", {AnimatorCondition::trigger("go")}, std::nullopt, 1.0f}});
    auto& a = animator(normal);
    a.SetTrigger("go");
    // The first frame starts the 1 s fade and the second is 0.125 s into it, so the swap falls in
    // the middle.
    frames(2);
    ASSERT_TRUE(a.isInTransition());
    a.setRuntimeAnimatorController(pair({}, "Other"));
    EXPECT_FALSE(a.isInTransition());
    EXPECT_EQ(a.currentStateName(), "A");
    frames(1);
    // During the fade the state name was "A" already, so the pose is the better witness: any share
    // of B left over would lift the arm above 0°.
    EXPECT_NEAR(armDegrees(), 0, 0.01);
}

// Each frame fires the events in the half-open span from its start time up to, but not including,
// its end time. An event on a frame boundary thus belongs to the later frame and fires once, not
// twice or never.
TEST_F(AnimatorTest, EventsCallOperationsOncePerCrossingAfterThePose) {
    auto& receiver = rig.addComponent<Receiver>();
    // The argument is written as text, "3", and reaches hit() as the integer 3.
    auto clip = anim_test::ramp("swing", 0, 80, 1, true, {{0.5f, "hit", "3"}});
    auto& a = animator(AnimatorController::create({"Swing", {}, {{"Swing", clip}}, {}, ""}));
    frames(4);  // [0, 0.5)
    EXPECT_TRUE(receiver.hits.empty());
    frames(1);  // [0.5, 0.625)
    ASSERT_EQ(receiver.hits, std::vector<int>{3});
    // The ramp gives 0.625 × 80° = 50°. The pose at the event's own time would be 40°, so this
    // shows that events come after posing.
    EXPECT_NEAR(receiver.armAtHit[0], 50, 0.05) << "the event sees this frame's pose (0.625 s)";
    frames(3);
    EXPECT_EQ(receiver.hits.size(), 1u);
    frames(4);  // [1.0, 1.5): not yet
    EXPECT_EQ(receiver.hits.size(), 1u);
    frames(1);  // the second lap passes 1.5
    EXPECT_EQ(receiver.hits.size(), 2u);

    // Play continues from 1.625 and covers 0.125 × 20 = 2.5 s, up to 4.125. That passes 2.5 and
    // 3.5 but not 4.5, so the count rises from 2 to 4.
    a.setSpeed(20);  // one frame now plays 2.5 s: passes 2.5 and 3.5
    frames(1);
    EXPECT_EQ(receiver.hits.size(), 4u) << "once per lap, also within one frame";
}

// An event at 1.0 sits where one lap ends and the next begins. It must fire once at each wrap and
// not at the very start of play.
TEST_F(AnimatorTest, AnEventAtTheEndOfALoopFiresAcrossTheWrap) {
    auto& receiver = rig.addComponent<Receiver>();
    auto clip = anim_test::hold("loop", 0, 1, true, {{0.95f, "hit", "1"}, {1.0f, "hit", "2"}});
    animator(AnimatorController::create({"Loop", {}, {{"Loop", clip}}, {}, ""}));
    // Steps of 0.3 are not exact in binary, so both events are kept clear of the spans' edges at
    // 0.9, 1.2 and 2.1.
    step(3, 0.3);  // [0, 0.9)
    EXPECT_TRUE(receiver.hits.empty());
    step(1, 0.3);  // [0.9, 1.2)
    EXPECT_EQ(receiver.hits, (std::vector<int>{1, 2}));
    step(3, 0.3);  // [1.2, 2.1)
    EXPECT_EQ(receiver.hits, (std::vector<int>{1, 2, 1, 2}));
}

TEST_F(AnimatorTest, EventsWithoutAReceiverAreErrorLines) {
    // An event at time 0 lies in the first frame's span, so a single frame is enough to fire it.
    auto clip = anim_test::hold("loop", 0, 1, true, {{0.0f, "nobodyHere", std::nullopt}});
    animator(AnimatorController::create({"Loop", {}, {{"Loop", clip}}, {}, ""}));
    frames(1);
    EXPECT_TRUE(log.has(engine::LogLevel::Error, "Animator on 'Rig': event 'nobodyHere' has no receiver on the object"));
}

TEST_F(AnimatorTest, AnEventMaySwapTheControllerItCameFrom) {
    auto& receiver = rig.addComponent<Receiver>();
    receiver.next = pair({}, "After");
    auto clip = anim_test::hold("loop", 0, 1, true, {{0.0f, "swapTo", std::nullopt}});
    // The test keeps no pointer to "Before", so the swap can release the last reference to it
    // while its own event is still being delivered.
    auto& a = animator(AnimatorController::create({"Before", {}, {{"Loop", clip}}, {}, ""}));
    frames(1);
    EXPECT_EQ(a.runtimeAnimatorController()->name(), "After");
    frames(2);
    EXPECT_EQ(a.currentStateName(), "A");
}

// Time, state and pose all stand still while the component is disabled or its object inactive.
// Parameters can still be set meanwhile and are acted on in the first frame after.
TEST_F(AnimatorTest, ADisabledAnimatorDoesNotAdvanceAndGoesOnWhenEnabled) {
    auto c = AnimatorController::create({"Ramp",
                                         parameters(),
                                         {{"Ramp", anim_test::ramp("ramp", 0, 80, 1, false)}, {"B", anim_test::hold("b", 90)}},
                                         {{"Ramp", "B", {AnimatorCondition::trigger("go")}}},
                                         ""});
    auto& a = animator(c);
    frames(2);
    EXPECT_NEAR(armDegrees(), 20, 0.05);
    a.setEnabled(false);
    a.SetTrigger("go");
    frames(4);
    EXPECT_FLOAT_EQ(a.normalizedTime(), 0.25f);
    EXPECT_EQ(a.currentStateName(), "Ramp");
    EXPECT_NEAR(armDegrees(), 20, 0.05) << "the bones stay in their last pose";

    // The component is enabled again but its object is not active, so this checks the second
    // reason for standing still on its own.
    rig.setActive(false);
    a.setEnabled(true);
    frames(2);
    EXPECT_FLOAT_EQ(a.normalizedTime(), 0.25f) << "an inactive object's animator does not advance either";

    rig.setActive(true);
    frames(1);
    EXPECT_EQ(a.currentStateName(), "B") << "goes on, and sees the trigger set meanwhile";
}

// Advancing the clock and writing the bones are separate steps. Hidden, CullUpdateTransforms skips
// only the second and CullCompletely both; AlwaysAnimate ignores visibility, and visible objects
// get both in the modes tried.
TEST_F(AnimatorTest, CullingDecidesWhetherAHiddenAnimatorAdvancesAndPoses) {
    using M = engine::Animator::CullingMode;
    struct Case {
        M mode;
        bool visible;
        bool advances;
        bool poses;
    } cases[] = {
        {M::AlwaysAnimate, false, true, true},        {M::CullUpdateTransforms, false, true, false},
        {M::CullCompletely, false, false, false},     {M::CullCompletely, true, true, true},
        {M::CullUpdateTransforms, true, true, true},
    };
    auto c = AnimatorController::create({"Ramp", {}, {{"Ramp", anim_test::ramp("ramp", 0, 80, 1, false)}}, {}, ""});
    int n = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(n);
        auto& object = engine::GameObject::create("o" + std::to_string(n++));
        auto& bone = engine::GameObject::create("Arm", &object.transform()).transform();
        auto& a = object.addComponent<engine::Animator>(c);
        a.setCullingMode(k.mode);
        a.setVisible(k.visible);
        frames(2);
        EXPECT_FLOAT_EQ(a.normalizedTime(), k.advances ? 0.25f : 0.0f);
        // Two frames are 0.25 s of the ramp, 0.25 × 80° = 20°; a bone that was not posed stays at
        // 0°.
        EXPECT_NEAR(angleBetween(bone.localRotation(), aboutX(0)), k.poses ? 20 : 0, 0.05);
    }
}

TEST_F(AnimatorTest, SpeedScalesPlay) {
    auto c = AnimatorController::create(
        {"Speeds", {}, {{"Slow", anim_test::ramp("ramp", 0, 80, 4, false), 0.5f}}, {}, ""});
    auto& a = animator(c);
    a.setSpeed(2);
    frames(4);  // 0.5 s × 2 × 0.5
    // The clip is 4 s long, so 0.5 s of play is 0.5 / 4 = 0.125.
    EXPECT_FLOAT_EQ(a.normalizedTime(), 0.125f);
    // Negative speeds are clamped to 0, so the animator stands still and never plays backwards.
    a.setSpeed(-3);
    EXPECT_FLOAT_EQ(a.speed(), 0);
    frames(4);
    EXPECT_FLOAT_EQ(a.normalizedTime(), 0.125f);
    world().setTimeScale(0);
    // Back at a normal speed, so only the world's time scale can be holding the animation now.
    a.setSpeed(1);
    frames(4);
    EXPECT_FLOAT_EQ(a.normalizedTime(), 0.125f) << "game time frozen: animation frozen";
}

TEST_F(AnimatorTest, BonesOtherStatesAnimateRestWhileTheCurrentOneDoesNot) {
    auto& hand = engine::GameObject::create("Hand", &arm).transform();
    // Set before the animator exists: this is the position that gets recorded as the bone's rest
    // when it is first bound.
    hand.setLocalPosition({0, -1, 0});
    engine::AnimationClipDefinition wave{"wave", 1, true, {}, {}};
    // Track paths start below the animator's object, so the rig itself is not named in them.
    wave.tracks.push_back({"Arm/Hand", {{0, {0, -2, 0}}}, {{0, aboutX(30)}}});
    auto c = AnimatorController::create({"Hands",
                                         parameters(),
                                         {{"Wave", engine::AnimationClip::create(wave)}, {"Arm", anim_test::hold("arm", 90)}},
                                         {{"Wave", "Arm", {AnimatorCondition::trigger("go")}}},
                                         ""});
    auto& a = animator(c);
    frames(1);
    EXPECT_EQ(hand.localPosition(), (engine::Vector3{0, -2, 0}));
    a.SetTrigger("go");
    frames(1);
    // The "Arm" state has no track for the hand. Without the return to rest, the hand would keep
    // the last position "Wave" gave it.
    EXPECT_EQ(hand.localPosition(), (engine::Vector3{0, -1, 0})) << "back to where it was first bound";
    EXPECT_NEAR(angleBetween(hand.localRotation(), aboutX(0)), 0, 0.01);
}

// Bones are looked up at the first update, not when the component is added, so children may be
// created in between.
TEST_F(AnimatorTest, BonesMadeAfterTheAnimatorAreFoundByItsFirstUpdate) {
    auto& late = engine::GameObject::create("Late");
    late.addComponent<engine::Animator>(AnimatorController::create({"Ninety", {}, {{"N", anim_test::hold("n", 90)}}, {}, ""}));
    auto& bone = engine::GameObject::create("Arm", &late.transform()).transform();
    frames(1);
    EXPECT_NEAR(angleBetween(bone.localRotation(), aboutX(0)), 90, 0.01);
    EXPECT_TRUE(log.lines().empty()) << "not missing: only not there yet when the animator went live";
}

TEST_F(AnimatorTest, BadNamesAreErrorLinesNeverFaults) {
    engine::Animator& bare = animator(nullptr);
    bare.SetTrigger("go");
    EXPECT_TRUE(log.contains("Animator on 'Rig': SetTrigger('go') without a controller"));
    // A frame without a controller must pass quietly, with no state to name.
    frames(1);
    EXPECT_EQ(bare.currentStateName(), "");

    bare.setRuntimeAnimatorController(pair({}));
    log.clear();
    bare.SetTrigger("isheat9");
    EXPECT_TRUE(log.contains("SetTrigger('isheat9'): controller 'Pair' has no such parameter"));
    // Reading with the wrong type logs a line and gives false, whether or not the trigger is set.
    EXPECT_FALSE(bare.GetBool("go"));
    EXPECT_TRUE(log.contains("GetBool('go'): it is a trigger, not a bool"));
    // A value that is not finite is not stored, so the parameter keeps its 0.
    bare.SetFloat("speed", std::numeric_limits<float>::infinity());
    EXPECT_FLOAT_EQ(bare.GetFloat("speed"), 0);

    auto& object = engine::GameObject::create("Lost");
    engine::AnimationClipDefinition d{"lost", 1, true, {}, {}};
    d.tracks.push_back({"Nowhere/Bone", {}, {{0, aboutX(5)}}});
    object.addComponent<engine::Animator>(AnimatorController::create({"L", {}, {{"S", engine::AnimationClip::create(d)}}, {}, ""}));
    // Two frames but one line: a missing bone is reported once, not on every update.
    frames(2);
    EXPECT_EQ(log.count("clip 'lost' animates 'Nowhere/Bone', which is not below the object"), 1);
}

}  // namespace

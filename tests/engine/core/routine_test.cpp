// Per-frame routines: resumed once a frame, stopped by deactivation and destruction.

#include <gtest/gtest.h>

#include "engine/core/behaviour.h"
#include "tests/support/engine_test.h"

namespace {

using testing_support::EngineTest;

class Ticker : public engine::Behaviour {
public:
    // Ticks before each suspension, so count(3) gives tick 1 when started and ticks 2 and 3 on the
    // next two frames. Setting finished takes one resume more, since the last tick is followed by
    // a co_await too.
    engine::Routine count(int frames) {
        for (int i = 0; i < frames; ++i) {
            ++ticks;
            co_await engine::nextFrame();
        }
        finished = true;
    }
    engine::Routine waitThenMark(double seconds) {
        co_await engine::waitSeconds(seconds);
        finished = true;
    }
    int ticks = 0;
    bool finished = false;
};

using RoutinesTest = EngineTest;

TEST_F(RoutinesTest, RunsAtOnceToItsFirstSuspensionThenOnceAFrame) {
    auto& t = engine::GameObject::create("t").addComponent<Ticker>();
    t.startRoutine(t.count(3));
    EXPECT_EQ(t.ticks, 1);
    step();
    EXPECT_EQ(t.ticks, 2);
    // The first of these frames makes the third tick, the second leaves the loop and sets
    // finished, and the other three find nothing to resume.
    step(5);
    EXPECT_EQ(t.ticks, 3);
    EXPECT_TRUE(t.finished);
}

TEST_F(RoutinesTest, StartedByATimerItWaitsForTheNextFrame) {
    class Delayed : public Ticker {
    public:
        void begin() { startRoutine(count(100)); }
        std::span<const engine::Operation> operations() const override {
            // The returned span only points at this array, so it has to be static to outlive the
            // call.
            static const engine::Operation ops[] = {engine::op<&Delayed::begin>("begin")};
            return ops;
        }
    };
    auto& t = engine::GameObject::create("t").addComponent<Delayed>();
    t.invoke("begin", 0);
    step();  // timers run before routines: the routine must not resume twice in this frame
    EXPECT_EQ(t.ticks, 1);
    step();
    EXPECT_EQ(t.ticks, 2);
}

TEST_F(RoutinesTest, DeactivationStopsItForGood) {
    auto& t = engine::GameObject::create("t").addComponent<Ticker>();
    t.startRoutine(t.count(100));
    step(2);
    // Off and on again with no frame between, so the deactivation itself has to stop the routine;
    // a check at the next frame would find the object active. Ticks stay at 1 + 2 = 3.
    t.gameObject().setActive(false);
    t.gameObject().setActive(true);
    step(5);
    EXPECT_EQ(t.ticks, 3);
    EXPECT_FALSE(t.finished);
}

TEST_F(RoutinesTest, DisablingTheBehaviourDoesNotStopIt) {
    auto& t = engine::GameObject::create("t").addComponent<Ticker>();
    t.startRoutine(t.count(100));
    t.setEnabled(false);
    step(2);
    EXPECT_EQ(t.ticks, 3);
}

TEST_F(RoutinesTest, DestructionStopsIt) {
    auto& parent = engine::GameObject::create("p");
    auto& t = engine::GameObject::create("t", &parent.transform()).addComponent<Ticker>();
    t.startRoutine(t.count(100));
    parent.destroy();
    step(3);  // t is gone after the first; nothing may touch it again
    SUCCEED();
}

TEST_F(RoutinesTest, CannotStartOnAnInactiveObject) {
    auto& t = engine::GameObject::create("t").addComponent<Ticker>();
    t.gameObject().setActive(false);
    // count(3) is evaluated before startRoutine can refuse it, so zero ticks also shows that
    // making a routine does not run its body.
    t.startRoutine(t.count(3));
    EXPECT_EQ(t.ticks, 0);
    EXPECT_TRUE(log.contains("not started: the object is inactive"));
}

TEST_F(RoutinesTest, WaitSecondsFollowsGameTime) {
    auto& t = engine::GameObject::create("t").addComponent<Ticker>();
    t.startRoutine(t.waitThenMark(0.5));
    // 0.45 s is short of 0.5, the two seconds at scale 0 add nothing, and the last 0.1 brings game
    // time to 0.55.
    advance(0.45);
    EXPECT_FALSE(t.finished);
    world().setTimeScale(0);
    advance(2);
    EXPECT_FALSE(t.finished);
    world().setTimeScale(1);
    advance(0.1);
    EXPECT_TRUE(t.finished);
}

}  // namespace

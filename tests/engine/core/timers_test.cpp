// Delayed invocations by name: game time, order, cancellation, lifetime.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "tests/support/engine_test.h"

namespace {

using testing_support::EngineTest;

// Filled in firing order by every Alarm, so it shows order across behaviours as well as within
// one. It outlives the fixture, which is why the constructor clears it.
std::vector<std::string> g_fired;

class Alarm : public engine::Behaviour {
public:
    void ring() { g_fired.push_back(name() + ".ring"); }
    void chime() { g_fired.push_back(name() + ".chime"); }
    // Schedules with delay 0 from inside a running timer, the case where new work is due at once.
    void rescheduleNow() {
        g_fired.push_back(name() + ".reschedule");
        invoke("ring", 0);
    }
    // invoke(name, delay) has no way to supply the int, so the name is found but the call fails
    // when it comes due.
    void needsArgument(int) {}
    std::span<const engine::Operation> operations() const override {
        static const engine::Operation ops[] = {
            engine::op<&Alarm::ring>("ring"),
            engine::op<&Alarm::chime>("chime"),
            engine::op<&Alarm::rescheduleNow>("rescheduleNow"),
            engine::op<&Alarm::needsArgument>("needsArgument"),
        };
        return ops;
    }
};

class TimersTest : public EngineTest {
protected:
    TimersTest() { g_fired.clear(); }
    Alarm& make(const std::string& name) { return engine::GameObject::create(name).addComponent<Alarm>(); }
    // Leaves the list empty, so each check sees just what fired since the last one.
    std::vector<std::string> take() { return std::exchange(g_fired, {}); }
};

using Fired = std::vector<std::string>;

TEST_F(TimersTest, RunsWhenGameTimeReachesTheDueTime) {
    auto& a = make("a");
    a.invoke("ring", 0.1);
    step(5);  // 0.0833 s
    EXPECT_TRUE(take().empty());
    // Six frames of 1/60 s make 0.1: reaching the due time is enough, it need not be passed.
    step(1);  // 0.1 s
    EXPECT_EQ(take(), (Fired{"a.ring"}));
    step(10);
    EXPECT_TRUE(take().empty()) << "runs once";
}

TEST_F(TimersTest, EqualDueTimesRunInSchedulingOrderAcrossBehaviours) {
    auto& a = make("a");
    auto& b = make("b");
    // b is scheduled first although a was created first, so running in creation order would fail
    // here. The chime at 0.25 goes ahead by due time.
    b.invoke("ring", 0.5);
    a.invoke("chime", 0.5);
    b.invoke("chime", 0.25);
    a.invoke("ring", 0.5);
    advance(1);
    EXPECT_EQ(take(), (Fired{"b.chime", "b.ring", "a.chime", "a.ring"}));
}

TEST_F(TimersTest, EveryCallAddsOneMorePendingInvocation) {
    auto& a = make("a");
    a.invoke("ring", 0.1);
    a.invoke("ring", 0.1);
    a.invoke("ring", 0.2);
    advance(0.5);
    EXPECT_EQ(take(), (Fired{"a.ring", "a.ring", "a.ring"}));
}

TEST_F(TimersTest, TimeScaleZeroFreezesThem) {
    auto& a = make("a");
    a.invoke("ring", 0.1);
    // The five frozen seconds count for nothing; the full 0.1 is still to wait once the scale is
    // back at 1.
    world().setTimeScale(0);
    advance(5);
    EXPECT_TRUE(take().empty());
    world().setTimeScale(1);
    advance(0.1);
    EXPECT_EQ(take(), (Fired{"a.ring"}));
}

TEST_F(TimersTest, RunOnAnInactiveObjectAndADisabledBehaviour) {
    auto& a = make("a");
    auto& b = make("b");
    a.invoke("ring", 0.1);
    b.invoke("ring", 0.1);
    // Both are switched off after scheduling. Deactivation stops a routine for good, but pending
    // timers carry on.
    a.gameObject().setActive(false);
    b.setEnabled(false);
    advance(0.2);
    EXPECT_EQ(take(), (Fired{"a.ring", "b.ring"}));
}

TEST_F(TimersTest, DieWithTheirBehaviour) {
    auto& a = make("a");
    auto& b = make("b");
    a.invoke("ring", 0.5);
    b.invoke("ring", 0.5);
    a.gameObject().destroy();
    step();
    EXPECT_EQ(world().timers().size(), 1u) << "the destroyed behaviour's invocation is dropped";
    advance(1);
    EXPECT_EQ(take(), (Fired{"b.ring"}));
}

TEST_F(TimersTest, CancelDropsOnlyThatNameOfThatBehaviour) {
    auto& a = make("a");
    auto& b = make("b");
    a.invoke("ring", 0.1);
    a.invoke("ring", 0.2);
    a.invoke("chime", 0.1);
    b.invoke("ring", 0.1);
    EXPECT_TRUE(a.isInvoking("ring"));
    a.cancelInvoke("ring");
    EXPECT_FALSE(a.isInvoking("ring"));
    advance(0.5);
    EXPECT_EQ(take(), (Fired{"a.chime", "b.ring"}));
    a.invoke("ring", 0.1);
    a.invoke("chime", 0.1);
    // Without a name it drops all that a has pending, whatever the operation.
    a.cancelInvoke();
    advance(0.5);
    EXPECT_TRUE(take().empty());
}

TEST_F(TimersTest, WorkScheduledWhileDueWorkRunsWaitsForALaterFrame) {
    auto& a = make("a");
    a.invoke("rescheduleNow", 0);
    step();
    EXPECT_EQ(take(), (Fired{"a.reschedule"}));
    // If work added with delay 0 ran in the same pass, an operation that reschedules itself that
    // way would keep the frame from ending.
    step();
    EXPECT_EQ(take(), (Fired{"a.ring"}));
}

TEST_F(TimersTest, BadNamesAreErrorLinesNotCrashes) {
    auto& a = make("a");
    a.invoke("noSuchThing", 0.1);
    EXPECT_TRUE(log.contains("has no operation noSuchThing"));
    // An unknown name is reported by invoke itself, this one when it runs, hence the step. The
    // empty queue shows that neither stays behind.
    a.invoke("needsArgument", 0);
    step();
    EXPECT_TRUE(log.contains("needsArgument needs an argument"));
    EXPECT_EQ(world().timers().size(), 0u);
}

TEST_F(TimersTest, ManyInvocationsKeepTheirOrder) {
    auto& a = make("a");
    auto& b = make("b");
    // Interleaved due times; ties broken by scheduling order.
    for (int i = 0; i < 200; ++i) (i % 2 ? a : b).invoke(i % 3 ? "ring" : "chime", (i % 7) * 0.01);
    std::vector<std::pair<double, int>> expected;
    for (int i = 0; i < 200; ++i) expected.push_back({(i % 7) * 0.01, i});
    // Compares due times alone, so stability keeps ties in order of i. Indices 0, 7 and 14 are all
    // due at 0 and come first, as b.chime, a.ring and b.ring.
    std::stable_sort(expected.begin(), expected.end(), [](auto& x, auto& y) { return x.first < y.first; });
    // One frame of a whole second makes all 200 due together, the latest at 0.06, so the order
    // comes from the timers and not from separate frames.
    step(1, 1.0);
    auto fired = take();
    ASSERT_EQ(fired.size(), 200u);
    for (std::size_t k = 0; k < fired.size(); ++k) {
        int i = expected[k].second;
        std::string want = std::string(i % 2 ? "a" : "b") + (i % 3 ? ".ring" : ".chime");
        ASSERT_EQ(fired[k], want) << "at position " << k;
    }
}

}  // namespace

namespace {

// Kept outside the behaviour because it is read after the object is gone.
int g_boomRan = 0;

class SelfDestroyer : public engine::Behaviour {
public:
    void boom() { ++g_boomRan; }
    std::span<const engine::Operation> operations() const override {
        static const engine::Operation ops[] = {engine::op<&SelfDestroyer::boom>("boom")};
        return ops;
    }
    void Update() override {
        if (destroyNow) gameObject().destroy();
    }
    bool destroyNow = false;
};

TEST_F(TimersTest, AnInvocationDueInTheFrameItsObjectIsDestroyedStillRuns) {
    g_boomRan = 0;
    auto& b = engine::GameObject::create("x").addComponent<SelfDestroyer>();
    step();
    // 0.01 s is less than one frame of 1/60 s, so boom falls due in the same frame in which Update
    // destroys the object.
    b.invoke("boom", 0.01);
    b.destroyNow = true;
    engine::Ref<SelfDestroyer> ref(b);
    step();
    EXPECT_EQ(g_boomRan, 1) << "removal is at the end of the frame, after the timers";
    EXPECT_FALSE(ref) << "removed at the end of that frame";
}

}  // namespace

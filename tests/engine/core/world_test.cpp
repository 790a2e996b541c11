// The frame's seams: engine components' lifecycle, subsystems at their phases,
// the main-thread queue, the label pass and linear removal.

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/enableable.h"
#include "engine/core/subsystem.h"
#include "engine/ui/gui.h"
#include "tests/support/engine_test.h"
#include "tests/support/recorder.h"

namespace {

using testing_support::EngineTest;
using Events = std::vector<std::string>;
// Runs whole frames of a world and checks what gets called and in what order. Components and
// subsystems append strings such as "p.onEnabled" to one shared list, which g_events refers to, so
// entries of the recorder and of the classes here interleave in call order. A test builds its
// objects, empties the list with take(), steps a frame and compares the new entries. Tests of the
// queue, labels, timers and removal look at counts or results instead, and the last one owns its
// World and listens through a phase probe.
Events& g_events = testing_support::recorded();

/// An engine-style component that joins a subsystem while live.
class Part : public engine::Enableable {
public:
    explicit Part(std::string id) : m_id(std::move(id)) {}
    const std::string& id() const { return m_id; }

protected:
    void onEnabled() override { g_events.push_back(m_id + ".onEnabled"); }
    void onDisabled() override { g_events.push_back(m_id + ".onDisabled"); }
    void onRemoved() override { g_events.push_back(m_id + ".onRemoved"); }

private:
    std::string m_id;
};

// The flags choose which callbacks leave an entry: the tests below see Awake, OnEnable, Start and
// the LateUpdate of each frame.
struct Watcher : testing_support::Recorder {
    explicit Watcher(std::string id)
        : Recorder(std::move(id), testing_support::kRecordOnce | testing_support::kLateUpdate) {}
};

class WorldTest : public EngineTest {
protected:
    // The list outlives a single test, so entries left by an earlier one are dropped here.
    WorldTest() { g_events.clear(); }
    // Hands over the entries and leaves the list empty, so each comparison covers only what
    // happened since the previous take.
    Events take() { return std::exchange(g_events, {}); }
};

TEST_F(WorldTest, EveryComponentIsToldWhenItGoesLiveStopsAndIsRemoved) {
    auto& object = engine::GameObject::create("o");
    auto& part = object.addComponent<Part>("p");
    EXPECT_TRUE(part.isLive());
    part.setEnabled(false);
    EXPECT_FALSE(part.isLive());
    part.setEnabled(true);
    object.setActive(false);
    object.setActive(true);
    // The first entry comes from addComponent itself, the next two from the part's own switch and
    // the last two from its object's. The hooks are the same whichever switch was used.
    EXPECT_EQ(take(), (Events{"p.onEnabled", "p.onDisabled", "p.onEnabled", "p.onDisabled", "p.onEnabled"}));

    part.setEnabled(false);
    object.setActive(false);
    object.setActive(true);
    EXPECT_EQ(take(), (Events{"p.onDisabled"})) << "a switched-off part stays out while its object comes and goes";

    // The part has to be live again here, or its removal would have no onDisabled to report ahead
    // of onRemoved.
    part.setEnabled(true);
    take();
    object.destroy();
    EXPECT_TRUE(take().empty()) << "destroy only marks";
    step();
    EXPECT_EQ(take(), (Events{"p.onDisabled", "p.onRemoved"}));
}

TEST_F(WorldTest, ABatchBringsEnginePartsLiveBeforeItsBehavioursWake) {
    {
        // Going live is held back until this guard leaves its scope, so the inner braces are
        // needed. The watcher is added first, yet the part is told first when the batch closes.
        engine::World::Batch batch(world());
        auto& a = engine::GameObject::create("a");
        a.addComponent<Watcher>("w");
        a.addComponent<Part>("p");
        EXPECT_TRUE(take().empty());
    }
    EXPECT_EQ(take(), (Events{"p.onEnabled", "w.Awake", "w.OnEnable"}));
}

TEST_F(WorldTest, ActivatingASubtreeWakesItsBehavioursInCreationOrder) {
    auto& root = engine::GameObject::create("root");
    // Switched off before anything is added below it, so no component wakes until the single
    // setActive(true).
    root.setActive(false);
    auto& first = engine::GameObject::create("first", &root.transform());
    auto& second = engine::GameObject::create("second", &root.transform());
    // Created last but deeper in the first branch: depth-first order would wake it second.
    auto& late = engine::GameObject::create("late", &first.transform());
    // Components are added in a different order from their objects (first, second, late). The
    // expected events follow the components: second, first, late.
    second.addComponent<Watcher>("second");
    first.addComponent<Watcher>("first");
    late.addComponent<Watcher>("late");
    root.setActive(true);
    EXPECT_EQ(take(), (Events{"second.Awake", "second.OnEnable", "first.Awake", "first.OnEnable", "late.Awake",
                              "late.OnEnable"}));
    step();
    EXPECT_EQ(take(), (Events{"second.Start", "first.Start", "late.Start", "second.LateUpdate", "first.LateUpdate",
                              "late.LateUpdate"}))
        << "Start follows creation order, not the order of enabling";
}

TEST_F(WorldTest, StartFollowsCreationOrderEvenWhenEnabledInAnotherOrder) {
    auto& a = engine::GameObject::create("a").addComponent<Watcher>("a");
    auto& b = engine::GameObject::create("b").addComponent<Watcher>("b");
    a.setEnabled(false);
    b.setEnabled(false);
    // b goes live before a, the reverse of their creation, which is what tells the two possible
    // Start orders apart.
    b.setEnabled(true);
    a.setEnabled(true);
    take();
    step();
    Events events = take();
    // Stops the test here if entries are lacking, since the indexing below would read past the
    // end.
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[0], "a.Start");
    EXPECT_EQ(events[1], "b.Start");
}

/// Activates its target from a timer: the target must start in that frame.
class DelayedActivator : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> target;
    // The delay runs from Start, which comes with the first step, so the test can still set target
    // after addComponent returns.
    void Start() override { invoke("activate", 0.05); }
    void activate() {
        g_events.push_back("activated");
        target->setActive(true);
    }
    std::span<const engine::Operation> operations() const override {
        // Ties the name given to invoke to the method it calls. The array is static because the
        // returned span only points at it and must not outlive it.
        static const engine::Operation ops[] = {engine::op<&DelayedActivator::activate>("activate")};
        return ops;
    }
};

TEST_F(WorldTest, ABehaviourActivatedByATimerStartsInThatFrameBeforeLateUpdate) {
    auto& target = engine::GameObject::create("target");
    target.setActive(false);
    target.addComponent<Watcher>("t");
    auto& activator = engine::GameObject::create("activator").addComponent<DelayedActivator>();
    activator.target = &target;
    take();
    // Stops after the frame in which the timer fired, so the list holds that frame alone. The
    // limit of ten frames turns a timer that never fires into a failed comparison rather than an
    // endless loop.
    for (int i = 0; i < 10 && g_events.empty(); ++i) step();
    EXPECT_EQ(take(), (Events{"activated", "t.Awake", "t.OnEnable", "t.Start", "t.LateUpdate"}));
}

/// Records the phases subsystems are called in.
class PhaseRecorder : public engine::Subsystem {
public:
    void fixedStep(float) override { g_events.push_back("fixedStep"); }
    void animate(float) override { g_events.push_back("animate"); }
    void endOfFrame() override { g_events.push_back("endOfFrame"); }
};

TEST_F(WorldTest, SubsystemsRunAtTheirPhasesOwnedByTheWorld) {
    engine::GameObject::create("w").addComponent<Watcher>("w");
    EXPECT_EQ(world().findSubsystem<PhaseRecorder>(), nullptr);
    // Asking with subsystem creates the recorder on first use, while findSubsystem above only
    // looks and gave nullptr.
    auto& recorder = world().subsystem<PhaseRecorder>();
    EXPECT_EQ(&world().subsystem<PhaseRecorder>(), &recorder) << "one per world";
    take();
    step(1, 0.02);
    // A frame of 0.02 s holds one fixed step, and it runs before the new watcher has even started.
    EXPECT_EQ(take(), (Events{"fixedStep", "w.Start", "animate", "w.LateUpdate", "endOfFrame"}));
    world().setTimeScale(0);
    step(1, 0.02);
    EXPECT_EQ(take(), (Events{"animate", "w.LateUpdate", "endOfFrame"})) << "no fixed step at time scale 0";
}

TEST_F(WorldTest, WorkPostedFromOtherThreadsRunsOnTheMainThreadInArrivalOrder) {
    auto queue = world().mainThreadQueue();
    std::vector<int> ran;
    std::thread::id mainId = std::this_thread::get_id();
    bool allOnMain = true;
    // The worker only posts; ran and allOnMain are touched when the queue is drained, so they need
    // no lock as long as that happens on the main thread. Each job copies i, because the loop
    // variable is gone by the time it runs.
    std::thread worker([&] {
        for (int i = 0; i < 100; ++i)
            queue->post([&, i] {
                ran.push_back(i);
                allOnMain = allOnMain && std::this_thread::get_id() == mainId;
            });
    });
    // Joining first means all 100 jobs are waiting, so the empty list below shows they were held
    // back and not merely late.
    worker.join();
    EXPECT_TRUE(ran.empty()) << "nothing runs until the frame drains the queue";
    step();
    ASSERT_EQ(ran.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(ran[i], i);
    EXPECT_TRUE(allOnMain);
}

class Labeller : public engine::Behaviour {
public:
    void OnGUI() override { engine::GUI::Label({0, 0, 10, 10}, "hello"); }
};

TEST_F(WorldTest, TheLabelPassKeepsOnlyTheLastFramesRecords) {
    engine::GameObject::create("l").addComponent<Labeller>();
    // One label is drawn per frame, so records that piled up would number 600 here instead of 1.
    step(600);
    EXPECT_EQ(engine::GUI::labelDraws().size(), 1u);
}

/// Counts its own frames through a timer at time scale 0.
class UnscaledTicker : public engine::Behaviour {
public:
    int ticks = 0;
    void Start() override { invokeUnscaled("tick", 0.5); }
    void tick() { ++ticks; }
    std::span<const engine::Operation> operations() const override {
        static const engine::Operation ops[] = {engine::op<&UnscaledTicker::tick>("tick")};
        return ops;
    }
};

TEST_F(WorldTest, UnscaledTimersRunWhileTheGameIsPaused) {
    auto& ticker = engine::GameObject::create("t").addComponent<UnscaledTicker>();
    world().setTimeScale(0);
    // 0.45 s falls short of the 0.5 s delay and the next 0.1 s passes it, while scaled time stays
    // at 0 throughout.
    advance(0.45);
    EXPECT_EQ(ticker.ticks, 0);
    advance(0.1);
    EXPECT_EQ(ticker.ticks, 1);
    EXPECT_EQ(world().time(), 0.0);
}

TEST_F(WorldTest, RemovingManyObjectsLeavesTheSurvivorsAndTheirChildrenIntact) {
    auto& city = engine::GameObject::create("City");
    std::vector<engine::GameObject*> props;
    for (int i = 0; i < 1000; ++i) {
        auto& p = engine::GameObject::create("prop" + std::to_string(i), &city.transform());
        p.addComponent<Part>("p" + std::to_string(i));
        props.push_back(&p);
    }
    for (int i = 0; i < 1000; i += 2) props[i]->destroy();
    step();
    ASSERT_EQ(city.transform().childCount(), 500);
    // The even-numbered props are gone and the rest keep their order, so child 0 is prop1 and
    // child 499 is prop999.
    for (int i = 0; i < 500; ++i) EXPECT_EQ(city.transform().child(i).gameObject().name(), "prop" + std::to_string(2 * i + 1));
}

}  // namespace

namespace {

// Overrides nothing; it is there so that the probe has a subsystem to report for FixedStep and
// Animate.
struct CountingSubsystem : engine::Subsystem {};

TEST(WorldPhaseProbe, IsToldEveryPartOfAFrameInOrderAndNothingWithoutAProbe) {
    testing_support::resetProcessState();
    engine::World world;
    auto& counting = world.subsystem<CountingSubsystem>();
    std::vector<std::pair<engine::FramePhase, const engine::Subsystem*>> seen;
    world.setPhaseProbe([&](engine::FramePhase p, const engine::Subsystem* s) { seen.emplace_back(p, s); });
    // Two fixed steps in one frame of 0.04 s.
    world.frame(2 * world.fixedDeltaTime() + 1e-4);
    using P = engine::FramePhase;
    // The extra 1e-4 s keeps rounding from losing the second fixed step and is far too short for a
    // third. Fixed phases repeat in pairs; everything from Start on comes once per frame. A null
    // pointer marks a phase reported without a subsystem.
    const std::vector<std::pair<P, const engine::Subsystem*>> expected = {
        {P::FixedUpdate, nullptr}, {P::FixedStep, &counting}, {P::FixedUpdate, nullptr}, {P::FixedStep, &counting},
        {P::Start, nullptr},       {P::Update, nullptr},      {P::Timers, nullptr},      {P::Routines, nullptr},
        {P::Animate, &counting},   {P::LateUpdate, nullptr},  {P::EndOfFrame, nullptr},  {P::Done, nullptr}};
    EXPECT_EQ(seen, expected);
    // seen stays in scope, so a probe that was still installed would fill it again in the next
    // frame.
    world.setPhaseProbe(nullptr);
    seen.clear();
    world.frame(world.fixedDeltaTime());
    EXPECT_TRUE(seen.empty());
}

}  // namespace

// The lifecycle order written down in engine/game_object.h and engine/world.h.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/device/screen.h"
#include "engine/core/behaviour.h"
#include "tests/support/engine_test.h"
#include "tests/support/recorder.h"

namespace {

using testing_support::EngineTest;

// Pins down when the world calls a behaviour's entry points, from Awake through the phases of a
// frame to OnDestroy. Recorder components add their id and the entry point's name to one shared
// list. A test acts, then calls take, which hands over the list and leaves it empty, so each
// expectation covers only what happened since the last take. The list is shared between tests, so
// the fixture clears it first. Activation outside a batch is heard at once, while Start and
// removal wait for a step.
std::vector<std::string>& g_events = testing_support::recorded();

using testing_support::Recorder;

// Only the entry points that run once, for readable expectations.
struct OnceRecorder : Recorder {
    explicit OnceRecorder(std::string id) : Recorder(std::move(id), testing_support::kRecordOnce) {}
};

class LifecycleTest : public EngineTest {
protected:
    LifecycleTest() { g_events.clear(); }
    std::vector<std::string> take() { return std::exchange(g_events, {}); }
};

using Events = std::vector<std::string>;

TEST_F(LifecycleTest, OneFrameRunsThePhasesInOrder) {
    engine::GameObject::create("a").addComponent<Recorder>("a");
    EXPECT_EQ(take(), (Events{"a.Awake", "a.OnEnable"}));
    step(1, 0.02);  // exactly one fixed step
    EXPECT_EQ(take(), (Events{"a.Start", "a.Update", "a.LateUpdate"}))
        << "FixedUpdate waits for Start, so the first frame has none";
    step(1, 0.02);
    EXPECT_EQ(take(), (Events{"a.FixedUpdate", "a.Update", "a.LateUpdate"}));
}

TEST_F(LifecycleTest, FixedStepsFollowGameTimeNotFrames) {
    auto& r = engine::GameObject::create("a").addComponent<Recorder>("a");
    // FixedUpdate waits for Start, so the behaviour is started first and its events thrown away
    // before any fixed steps are counted.
    step();  // start
    take();
    step(1, 0.05);  // 2.5 fixed steps of game time: two now, the half carries over
    step(1, 0.01);
    auto events = take();
    // The starting frame's 1/60 s counts as well: 0.0167 + 0.05 + 0.01 = 0.0767 s of game time,
    // which holds three whole fixed steps of 0.02 s.
    EXPECT_EQ(std::count(events.begin(), events.end(), "a.FixedUpdate"), 3);
    world().setTimeScale(0);
    step(10, 0.05);
    events = take();
    EXPECT_EQ(std::count(events.begin(), events.end(), "a.FixedUpdate"), 0);
    EXPECT_EQ(std::count(events.begin(), events.end(), "a.Update"), 10) << "Update still runs at time scale 0";
    (void)r;
}

TEST_F(LifecycleTest, BehavioursRunInCreationOrderWithinEachPhase) {
    engine::GameObject::create("first").addComponent<Recorder>("1");
    auto& second = engine::GameObject::create("second");
    second.addComponent<Recorder>("2");
    second.addComponent<Recorder>("3");
    take();
    step();
    // The world finishes a phase for all three before it begins the next, instead of taking one
    // object through its whole frame.
    EXPECT_EQ(take(), (Events{"1.Start", "2.Start", "3.Start", "1.Update", "2.Update", "3.Update", "1.LateUpdate",
                              "2.LateUpdate", "3.LateUpdate"}));
}

TEST_F(LifecycleTest, ObjectCreatedInactiveAwakesAtItsFirstActivation) {
    auto& parent = engine::GameObject::create("parent");
    // The parent is switched off before the child exists; otherwise adding the recorder would
    // awake it on the spot.
    parent.setActive(false);
    auto& child = engine::GameObject::create("child", &parent.transform());
    child.addComponent<OnceRecorder>("c");
    step(3);
    EXPECT_TRUE(take().empty()) << "nothing runs under an inactive parent";
    // The child's own switch stays on. Only the state worked out through its parents is off, which
    // is why activating the parent is enough to bring it to life.
    EXPECT_TRUE(child.activeSelf());
    EXPECT_FALSE(child.activeInHierarchy());

    parent.setActive(true);
    EXPECT_EQ(take(), (Events{"c.Awake", "c.OnEnable"}));
    step();
    EXPECT_EQ(take(), (Events{"c.Start"}));

    parent.setActive(false);
    parent.setActive(true);
    step();
    EXPECT_EQ(take(), (Events{"c.OnDisable", "c.OnEnable"})) << "Awake and Start run once";
}

TEST_F(LifecycleTest, DisabledBehaviourAwakesButStartsOnlyWhenEnabled) {
    auto& object = engine::GameObject::create("o");
    // On an active object, addComponent would run Awake and OnEnable before setEnabled could be
    // called. Switching the object off first lets the behaviour meet its first activation already
    // disabled.
    object.setActive(false);
    auto& r = object.addComponent<OnceRecorder>("r");
    r.setEnabled(false);
    object.setActive(true);
    step(2);
    EXPECT_EQ(take(), (Events{"r.Awake"}));
    r.setEnabled(true);
    EXPECT_EQ(take(), (Events{"r.OnEnable"}));
    step();
    EXPECT_EQ(take(), (Events{"r.Start"}));
}

TEST_F(LifecycleTest, BatchAwakesEverythingBeforeAnythingStarts) {
    {
        engine::World::Batch batch(world());
        engine::GameObject::create("a").addComponent<OnceRecorder>("a");
        auto& hidden = engine::GameObject::create("b");
        hidden.addComponent<OnceRecorder>("b");
        // Switched off before the batch closes, so when the held-back activations run this object
        // is passed over and b never appears.
        hidden.setActive(false);
        engine::GameObject::create("c").addComponent<OnceRecorder>("c");
        EXPECT_TRUE(take().empty()) << "no entry point runs while the batch is open";
    }
    // Objects go live one after another, each with its Awake followed directly by its OnEnable,
    // rather than all the Awakes coming first.
    EXPECT_EQ(take(), (Events{"a.Awake", "a.OnEnable", "c.Awake", "c.OnEnable"}));
    step();
    EXPECT_EQ(take(), (Events{"a.Start", "c.Start"}));
}

TEST_F(LifecycleTest, DestroyOnlyMarksAndRemovesAtTheEndOfTheFrame) {
    class SelfDestroyer : public engine::Behaviour {
    public:
        void Update() override {
            gameObject().destroy();
            // A new Ref made right after destroy still finds the object, because the call has only
            // marked it.
            stillThereAfterDestroy = engine::Ref<engine::GameObject>(gameObject()).get() != nullptr;
        }
        void LateUpdate() override { lateUpdateRan = true; }
        bool stillThereAfterDestroy = false;
        bool lateUpdateRan = false;
    };
    auto& object = engine::GameObject::create("doomed");
    auto& child = engine::GameObject::create("child", &object.transform());
    child.addComponent<OnceRecorder>("child");
    auto& d = object.addComponent<SelfDestroyer>();
    // A Ref reads as null once its target is removed, so it can be checked after the step. The
    // plain references to the object, the child and the component must not be used by then.
    engine::Ref<SelfDestroyer> ref(d);
    engine::Ref<engine::GameObject> childRef(child);
    take();
    step();
    EXPECT_FALSE(ref) << "removed at the end of the frame";
    EXPECT_FALSE(childRef) << "children go with their parent";
    // The parent is marked during Update, yet the child has still had its Start in this frame.
    // OnDisable comes before OnDestroy when the frame ends.
    EXPECT_EQ(take(), (Events{"child.Start", "child.OnDisable", "child.OnDestroy"}));
    EXPECT_EQ(world().find("doomed", true), nullptr);
}

TEST_F(LifecycleTest, OnDestroyOnlyForBehavioursThatWereAwake) {
    auto& object = engine::GameObject::create("o");
    object.setActive(false);
    // Added under an inactive object, so Awake never runs, and removal then has no OnDisable or
    // OnDestroy to match it with.
    object.addComponent<OnceRecorder>("never-awake");
    object.destroy();
    step();
    EXPECT_TRUE(take().empty());
}

TEST_F(LifecycleTest, DestroyingAComponentLeavesItsObject) {
    auto& object = engine::GameObject::create("o");
    auto& r = object.addComponent<OnceRecorder>("r");
    engine::Ref<OnceRecorder> ref(r);
    take();
    r.destroy();
    EXPECT_TRUE(ref) << "still there until the end of the frame";
    step();
    EXPECT_FALSE(ref);
    EXPECT_EQ(take(), (Events{"r.OnDisable", "r.OnDestroy"}));
    EXPECT_EQ(object.getComponent<OnceRecorder>(), nullptr);
    EXPECT_NE(world().find("o"), nullptr);
}

TEST_F(LifecycleTest, BehaviourAddedDuringUpdateStartsBeforeLateUpdateOfThatFrame) {
    class Spawner : public engine::Behaviour {
    public:
        void Update() override {
            // Created in the middle of the Update phase: Awake and OnEnable run inside this call,
            // and the newcomer does not join the round of updates already under way.
            if (!spawned) engine::GameObject::create("late").addComponent<Recorder>("late");
            spawned = true;
        }
        bool spawned = false;
    };
    engine::GameObject::create("s").addComponent<Spawner>();
    step();
    EXPECT_EQ(take(), (Events{"late.Awake", "late.OnEnable", "late.Start", "late.LateUpdate"}))
        << "its first Update is the next frame's, but it starts and late-updates in this one";
    step();
    // A default frame is 1/60 s, less than one fixed step. The second frame brings the game time
    // to 0.0333 s, past the first 0.02 s step, so FixedUpdate appears here.
    EXPECT_EQ(take(), (Events{"late.FixedUpdate", "late.Update", "late.LateUpdate"}));
}

TEST_F(LifecycleTest, ActiveInHierarchyFollowsEveryParent) {
    auto& a = engine::GameObject::create("a");
    auto& b = engine::GameObject::create("b", &a.transform());
    auto& c = engine::GameObject::create("c", &b.transform());
    b.setActive(false);
    EXPECT_TRUE(a.activeInHierarchy());
    EXPECT_FALSE(b.activeInHierarchy());
    EXPECT_FALSE(c.activeInHierarchy());
    EXPECT_TRUE(c.activeSelf());
    // Its own switch was on all along; b was the only thing holding it inactive.
    c.transform().setParent(&a.transform());
    EXPECT_TRUE(c.activeInHierarchy()) << "moving out from under an inactive parent activates";
}

TEST_F(LifecycleTest, SettingAReferenceActiveReachesItsObjectAndSkipsNothing) {
    auto& page = engine::GameObject::create("page");
    engine::Ref<engine::GameObject> shown = page, unset, gone = engine::GameObject::create("gone");
    gone->destroy();
    // The step completes the removal, so from here gone is null just as unset is, one after losing
    // its object and the other for never having had one.
    step();
    engine::setActive(shown, false);
    EXPECT_FALSE(page.activeSelf());
    engine::setActive(shown, true);
    EXPECT_TRUE(page.activeInHierarchy());
    // Both calls go through a null reference and simply do nothing, so callers need not check
    // first.
    engine::setActive(unset, false);
    engine::setActive(gone, false);
    EXPECT_EQ(gone.get(), nullptr) << "a removed object stays removed";
}

TEST_F(LifecycleTest, ScreenResizeReachesEnabledActiveBehaviours) {
    class Resized : public engine::Behaviour {
    public:
        void OnRectTransformDimensionsChange() override { ++count; }
        int count = 0;
    };
    auto& on = engine::GameObject::create("on").addComponent<Resized>();
    auto& hidden = engine::GameObject::create("off");
    auto& off = hidden.addComponent<Resized>();
    // Inactive before the size changes, so its count stays at 0 while the active one hears of the
    // change once.
    hidden.setActive(false);
    engine::Screen::setSize(800, 600);
    engine::Screen::setSize(800, 600);  // no change, no call
    EXPECT_EQ(on.count, 1);
    EXPECT_EQ(off.count, 0);
}

}  // namespace

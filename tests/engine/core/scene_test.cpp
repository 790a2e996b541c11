// Scene loads: asynchronous progress over several frames, activation at the
// start of a frame, persistent objects and statics untouched.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/statics.h"
#include "tests/support/engine_test.h"
#include "tests/support/recorder.h"

namespace {

using testing_support::EngineTest;

// A reference to the recorder's own list, not a copy, so a clear here empties what the probes have
// written.
std::vector<std::string>& g_events = testing_support::recorded();

// Records the four callbacks named in the mask, as id and callback such as "go.OnDestroy", so the
// expected lists need no others.
struct Probe : testing_support::Recorder {
    explicit Probe(std::string id)
        : Recorder(std::move(id), testing_support::kAwake | testing_support::kStart | testing_support::kOnDisable |
                                      testing_support::kOnDestroy) {}
};

class ScenesTest : public EngineTest {
protected:
    // Every test starts with scene "first" active and its probes already awake and started. The
    // step lets Start run, and the second clear then drops those events, so a test sees just what
    // its own actions cause.
    ScenesTest() {
        g_events.clear();
        engine::SceneDefinition first{"first", nullptr, [] {
                                          engine::GameObject::create("stay").addComponent<Probe>("stay");
                                          engine::GameObject::create("go").addComponent<Probe>("go");
                                      }};
        // Five preparation steps, each adding one to prepared, then the function that builds the
        // objects. "first" passes nullptr for the steps because it has nothing to prepare.
        engine::SceneDefinition second{"second",
                                       [this] {
                                           return std::vector<std::function<void()>>{
                                               [this] { ++prepared; }, [this] { ++prepared; }, [this] { ++prepared; },
                                               [this] { ++prepared; }, [this] { ++prepared; }};
                                       },
                                       [] {
                                           engine::GameObject::create("x").addComponent<Probe>("x");
                                           engine::GameObject::create("y").addComponent<Probe>("y");
                                       }};
        world().scenes().setBuildList({first, second});
        world().scenes().loadSceneNow(0);
        step();
        g_events.clear();
    }
    int prepared = 0;
};

TEST_F(ScenesTest, AsyncLoadRisesTo09ThenActivatesAtTheNextFrameStart) {
    auto op = world().scenes().loadSceneAsync("second");
    ASSERT_TRUE(op);
    std::vector<float> progress;
    int frames = 0;
    // The cap turns a load that does not finish into a failed check instead of a hang.
    while (!op->isDone() && frames < 100) {
        step();
        ++frames;
        progress.push_back(op->progress());
    }
    ASSERT_TRUE(op->isDone());
    EXPECT_EQ(prepared, 5) << "one preparation step a frame";
    EXPECT_EQ(frames, 7) << "five preparing frames, one whole frame at 0.9, then the frame that activates";
    // Each of the five steps adds 0.9 / 5 = 0.18. The fifth frame reaches 0.9, the sixth holds it,
    // and 1.0 comes with activation in the seventh.
    EXPECT_THAT(progress, testing::Pointwise(testing::FloatEq(), {0.18f, 0.36f, 0.54f, 0.72f, 0.9f, 0.9f, 1.0f}));
    EXPECT_EQ(world().scenes().activeSceneName(), "second");
}

TEST_F(ScenesTest, AsyncLoadTakesSeveralFramesEvenWithNoWork) {
    world().scenes().setBuildList({world().scenes().buildList()[0], {"empty", nullptr, nullptr}});
    auto op = world().scenes().loadSceneAsync(1);
    step();
    EXPECT_FALSE(op->isDone());
    EXPECT_GT(op->progress(), 0.0f);
    EXPECT_LT(op->progress(), 0.9f);
    // With the step above this makes kMinimumLoadFrames + 1 frames: the minimum load, then the
    // frame held at 0.9. Activation needs one step more.
    step(engine::Scenes::kMinimumLoadFrames);
    EXPECT_FALSE(op->isDone()) << "a finished load is shown at 0.9 for a whole frame";
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    step();
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ(op->progress(), 1.0f);
}

TEST_F(ScenesTest, ActivationReplacesSceneObjectsAndKeepsPersistentOnes) {
    world().find("stay")->markPersistent();
    // A Ref instead of a plain pointer: it tests false once its object is destroyed, so go can
    // still be checked after the load.
    engine::Ref<engine::GameObject> stay(world().find("stay"));
    engine::Ref<engine::GameObject> go(world().find("go"));
    auto op = world().scenes().loadSceneAsync(1);
    while (!op->isDone()) step();
    EXPECT_TRUE(stay);
    EXPECT_FALSE(go);
    EXPECT_EQ(g_events, (std::vector<std::string>{"go.OnDisable", "go.OnDestroy", "x.Awake", "y.Awake", "x.Start",
                                                  "y.Start"}))
        << "old objects leave before new ones wake; all wake before any starts";

    // A second load keeps it too.
    g_events.clear();
    op = world().scenes().loadSceneAsync(1);
    while (!op->isDone()) step();
    EXPECT_TRUE(stay);
    EXPECT_EQ(world().find("stay"), stay.get());
    int xs = 0;
    // The comparison adds 0 or 1 per root; a total of 2 would mean the first load's x outlived the
    // second load.
    for (auto* root : world().roots()) xs += root->name() == "x";
    EXPECT_EQ(xs, 1) << "the reloaded scene replaces its own objects";
}

TEST_F(ScenesTest, StaticsAreUntouchedByLoads) {
    static engine::Static<int> counter{0};
    // 7 differs from the declared 0, so a load that reset statics would show.
    counter = 7;
    auto op = world().scenes().loadSceneAsync(1);
    while (!op->isDone()) step();
    EXPECT_EQ(counter.get(), 7);
}

TEST_F(ScenesTest, UnknownScenesAreErrorLines) {
    EXPECT_EQ(world().scenes().loadSceneAsync(7), nullptr);
    EXPECT_EQ(world().scenes().loadSceneAsync("nowhere"), nullptr);
    EXPECT_TRUE(log.contains("'nowhere' is not in the build list"));
    step();
    EXPECT_EQ(world().scenes().activeSceneName(), "first");
}

TEST_F(ScenesTest, PersistentChildMovesToTheRootKeepingItsPlace) {
    auto& parent = engine::GameObject::create("parent");
    parent.transform().setPosition({10, 0, 0});
    auto& child = engine::GameObject::create("child", &parent.transform());
    child.transform().setLocalPosition({1, 2, 3});
    // Unparenting must turn the local (1, 2, 3) under a parent at (10, 0, 0) into the world
    // position (11, 2, 3). The parent itself is not marked, so the load removes it.
    child.markPersistent();
    EXPECT_EQ(child.transform().parent(), nullptr);
    EXPECT_EQ(child.transform().position(), (engine::Vector3{11, 2, 3}));
    auto op = world().scenes().loadSceneAsync(1);
    while (!op->isDone()) step();
    EXPECT_NE(world().find("child"), nullptr);
    EXPECT_EQ(world().find("parent"), nullptr);
}

}  // namespace

namespace {

TEST_F(ScenesTest, ASecondLoadReplacesTheFirstAndTheFirstStillReportsDone) {
    auto first = world().scenes().loadSceneAsync("second");
    step();
    auto again = world().scenes().loadSceneAsync("first");
    ASSERT_TRUE(first && again);
    // A replaced load counts as done, so loops on isDone end; cancelled is what tells it from a
    // load that activated.
    EXPECT_TRUE(first->isDone()) << "nothing may wait forever on a replaced load";
    EXPECT_TRUE(first->cancelled());
    for (int i = 0; i < 10 && !again->isDone(); ++i) step();
    EXPECT_TRUE(again->isDone());
    EXPECT_FALSE(again->cancelled());
    EXPECT_EQ(world().scenes().activeSceneName(), "first");
    EXPECT_EQ(world().find("x"), nullptr) << "the replaced scene was never built";
}

// A behaviour that leaves something behind while its scene goes.
class Litterer : public engine::Behaviour {
public:
    // Both callbacks run while the old scene is being taken down, so their new objects appear
    // after its removal has begun and must not slip into the next scene.
    void OnDisable() override { engine::GameObject::create("left in OnDisable"); }
    void OnDestroy() override { engine::GameObject::create("left in OnDestroy"); }
};

TEST_F(ScenesTest, ObjectsCreatedWhileTheOldSceneUnloadsGoWithIt) {
    engine::GameObject::create("litter").addComponent<Litterer>();
    step();
    auto op = world().scenes().loadSceneAsync("second");
    for (int i = 0; i < 10 && !op->isDone(); ++i) step();
    ASSERT_TRUE(op->isDone());
    // One frame beyond activation, so the checks also cover leftovers that would turn up late.
    step();
    EXPECT_EQ(world().find("left in OnDisable", true), nullptr);
    EXPECT_EQ(world().find("left in OnDestroy", true), nullptr);
    EXPECT_NE(world().find("x"), nullptr);
}

}  // namespace

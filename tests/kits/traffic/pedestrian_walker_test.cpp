// Pavement walkers: a loop walked at the animation's pace, standing still in
// every state that is no walk, and picking the path up again elsewhere.

#include "kits/traffic/pedestrian_walker.h"

#include "engine/anim/animator.h"
#include "engine/anim/humanoid_controller.h"
#include "tests/support/engine_test.h"

namespace {

class PedestrianWalkerTest : public testing_support::EngineTest {
protected:
    // Plain pointers into the world's objects: none may be used once root has been destroyed.
    struct Walker {
        engine::GameObject* root;
        engine::Animator* anim;
        kits::traffic::PedestrianWalker* walk;
    };

    /// A 10 m square loop from (0, 0, 0), counter-clockwise seen from above.
    Walker walker() {
        engine::World::Batch batch(world());
        auto& loop = world().createObject("Loop");
        std::vector<engine::Ref<engine::Transform>> path;
        for (engine::Vector3 p : {engine::Vector3{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}}) {
            auto& point = world().createObject("Point", &loop.transform());
            point.transform().setPosition(p);
            path.emplace_back(&point.transform());
        }
        auto& o = world().createObject("Walker");
        // Braced initialisers run from left to right, so the Animator is on the object before the
        // PedestrianWalker is added.
        Walker w{&o, &o.addComponent<engine::Animator>(engine::HumanoidController::pedestrian()),
                 &o.addComponent<kits::traffic::PedestrianWalker>()};
        w.walk->path = path;
        return w;
    }

    // Progress on the first leg, which runs along +x from 0 to 10; past that corner x no longer
    // measures the distance walked.
    static float along(const Walker& w) { return w.root->transform().position().x; }
};

TEST_F(PedestrianWalkerTest, WalksTheLoopAtTheAnimationsPace) {
    struct Case {
        const char* trigger;
        const char* state;
        float metresIn2s;
    };
    // 1.4 and 3.2 m/s for 2 s give 2.8 and 6.4 m, both short of the 10 m corner, so x alone tells
    // the distance.
    const Case cases[] = {{"isheat3", "Walk", 2 * 1.4f}, {"isheat7", "FastWalk", 2 * 3.2f}, {"isheat5", "Dance", 0},
                          {"isheat1", "LookAround", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        Walker w = walker();
        step();
        w.anim->SetTrigger(c.trigger);
        step();
        // While the animator is blending, the requested state is the next one; with no blend
        // running it is already the current one.
        ASSERT_EQ(w.anim->nextStateName().empty() ? w.anim->currentStateName() : w.anim->nextStateName(), c.state);
        // Measured from here, so whatever was walked in the step after the trigger does not count.
        const float from = along(w);
        advance(2);
        EXPECT_NEAR(along(w) - from, c.metresIn2s, 0.1f);
        EXPECT_NEAR(w.root->transform().position().z, 0, 1e-3f);
        w.root->destroy();
        step();
    }
}

TEST_F(PedestrianWalkerTest, TurnsTheCornersAndKeepsGoingRound) {
    Walker w = walker();
    step();
    w.anim->SetTrigger("isheat3");
    // The lap takes 28.57 s; the extra 0.3 s * 1.4 m/s = 0.42 m stays inside the 1 m allowed
    // below.
    advance(40.0 / 1.4 + 0.3);  // one lap of 40 m and a step into the next
    const engine::Vector3 p = w.root->transform().position();
    EXPECT_LT(engine::Vector3::distance(p, {0, 0, 0}), 1.0f);
    // current is the index of the point ahead: 1 is (10, 0, 0).
    EXPECT_EQ(w.walk->current, 1) << "heading along the first leg again";
    // It faces where it goes: along +x.
    EXPECT_GT(w.root->transform().forward().x, 0.99f);
}

TEST_F(PedestrianWalkerTest, StandsWhileItsAnimatorIsOff) {
    Walker w = walker();
    step();
    w.anim->SetTrigger("isheat3");
    advance(1);
    w.anim->setEnabled(false);
    const engine::Vector3 at = w.root->transform().position();
    advance(3);
    // Exact equality: three seconds without the animator must not move the walker at all.
    EXPECT_EQ(w.root->transform().position(), at);
    w.anim->setEnabled(true);
    advance(1);
    // The walk resumes without a new trigger; one second at 1.4 m/s covers the metre asked for.
    EXPECT_GT(along(w), at.x + 1);
}

TEST_F(PedestrianWalkerTest, PutElsewhereItHeadsForTheNearestPoint) {
    Walker w = walker();
    step();
    w.anim->SetTrigger("isheat3");
    advance(1);
    w.root->transform().setPosition({-4, 0, 11});  // near the last corner
    step();
    // (0, 0, 10) is 4.1 m away and (0, 0, 0) 11.7 m, so index 3 is the nearest.
    EXPECT_EQ(w.walk->current, 3);
    // Three seconds at 1.4 m/s are 4.2 m, just enough to reach that corner.
    advance(3);
    EXPECT_NEAR(w.root->transform().position().z, 10, 0.5f);
}

}  // namespace

// The step, its events and their order, ownership of colliders, layers and
// determinism, as written at the top of engine/physics/physics_world.h.

#include "engine/physics/physics_world.h"

#include <gtest/gtest.h>

#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics.h"
#include "tests/engine/physics/physics_fixture.h"

namespace {

using engine::GameObject;
using engine::Rigidbody;
using engine::Vector3;
using physics_testing::ContactLog;
using physics_testing::PhysicsTest;
using Lines = std::vector<std::string>;

TEST_F(PhysicsTest, ABodyFallsUnderGravityOneFixedStepAtATime) {
    auto& o = ball("ball", {0, 10, 0});
    auto& body = *o.getComponent<Rigidbody>();
    EXPECT_FLOAT_EQ(body.mass(), 1.0f);
    fixedSteps(50);  // one second
    EXPECT_EQ(physics().stepCount(), 50u);
    EXPECT_NEAR(body.velocity().y, -9.81f, 1e-3f);
    // Semi-implicit Euler: 10 - g·dt²·n(n+1)/2.
    EXPECT_NEAR(o.transform().position().y, 10 - 9.81 * 0.02 * 0.02 * 50 * 51 / 2, 1e-3);
    EXPECT_NEAR(o.transform().position().x, 0, 1e-6);

    // Frames shorter than the fixed step only step when the accumulator fills.
    step(1, 0.01);
    EXPECT_EQ(physics().stepCount(), 50u);
    step(1, 0.01);
    EXPECT_EQ(physics().stepCount(), 51u);
}

TEST_F(PhysicsTest, ACollisionBeginsOnceWithItsContactPointAndEndsWhenTheBodiesPart) {
    auto& floor = ground();
    floor.addComponent<ContactLog>();
    auto& o = ball("ball", {2, 3, -1});
    auto& logger = o.addComponent<ContactLog>();
    fixedSteps(100);  // falls for ~0.75 s, then rests
    EXPECT_EQ(takeContacts(), (Lines{"ground collision-enter ball", "ball collision-enter ground"}));
    EXPECT_NEAR(logger.last.point.x, 2, 0.05f);
    EXPECT_NEAR(logger.last.point.y, 0, 0.1f);  // within the step's penetration
    EXPECT_NEAR(logger.last.point.z, -1, 0.05f);
    EXPECT_NEAR(logger.last.normal.y, 1, 1e-3f);  // from the ground towards the ball
    EXPECT_GT(logger.last.relativeVelocity.y, 6.0f);  // the ground's velocity minus the falling ball's
    EXPECT_EQ(logger.last.gameObject, &floor);
    EXPECT_EQ(logger.last.rigidbody, nullptr);
    EXPECT_NEAR(o.transform().position().y, 0.5f, 0.02f);

    o.getComponent<Rigidbody>()->setVelocity({0, 8, 0});
    fixedSteps(10);
    EXPECT_EQ(takeContacts(), (Lines{"ground collision-exit ball", "ball collision-exit ground"}));
}

TEST_F(PhysicsTest, TriggerEventsComeInCreationOrderWhateverThePlacement) {
    // Bodies are created in an order unlike their placement, and all cross the
    // trigger in the same steps.
    auto& gate = box("gate", {0, 0, 0}, {20, 1, 4}, true);
    gate.addComponent<ContactLog>();
    for (auto [name, x] : {std::pair{"c", 6.0f}, {"a", -6.0f}, {"b", 0.0f}}) {
        auto& o = ball(name, {x, 2, 0});
        o.addComponent<ContactLog>();
        auto* body = o.getComponent<Rigidbody>();
        body->setUseGravity(false);
        body->setVelocity({0, -5, 0});
    }
    fixedSteps(15);
    EXPECT_EQ(takeContacts(), (Lines{"gate trigger-enter c", "c trigger-enter gate", "gate trigger-enter a",
                                     "a trigger-enter gate", "gate trigger-enter b", "b trigger-enter gate"}));
    fixedSteps(10);  // still inside: nothing new
    EXPECT_TRUE(takeContacts().empty());
    fixedSteps(20);
    EXPECT_EQ(takeContacts(), (Lines{"gate trigger-exit c", "c trigger-exit gate", "gate trigger-exit a",
                                     "a trigger-exit gate", "gate trigger-exit b", "b trigger-exit gate"}));
    // A trigger pushes nothing.
    EXPECT_NEAR(GameObject::find("a")->getComponent<Rigidbody>()->velocity().y, -5, 1e-4f);
}

TEST_F(PhysicsTest, TriggersMeetStaticCollidersThatGameCodeMoves) {
    auto& zone = box("zone", {0, 0, 0}, {2, 2, 2}, true);
    zone.addComponent<ContactLog>();
    auto& pillar = box("pillar", {10, 0, 0}, {1, 1, 1});
    fixedSteps(2);
    EXPECT_TRUE(takeContacts().empty());
    pillar.transform().setPosition({0.5f, 0, 0});
    fixedSteps(1);
    EXPECT_EQ(takeContacts(), (Lines{"zone trigger-enter pillar"}));
}

// A trigger and what touches it may both stand still for many steps; whatever
// then ends the touch (either side moved, a part moved inside its body, a
// collider made smaller) is heard as an exit in the step it happens, also when
// their bounds still overlap: the ball goes right through, off the far corner.
TEST_F(PhysicsTest, ATriggerHearsWhatStoodStillInItLeaveHoweverItGoes) {
    struct Case {
        const char* name;
        bool part;  // the visitor is a part of a kinematic body
        void (*end)(GameObject& zone, GameObject& visitor);
    };
    const Case cases[] = {
        {"moved away", false, [](GameObject&, GameObject& v) { v.transform().setPosition({-1.45f, -1.45f, 0}); }},
        {"trigger moved", false, [](GameObject& z, GameObject&) { z.transform().setPosition({2.65f, 2.65f, 0}); }},
        {"part moved in its body", true,
         [](GameObject&, GameObject& v) { v.transform().setLocalPosition({-1.45f, -1.45f, 0}); }},
        {"made smaller", false,
         [](GameObject&, GameObject& v) { v.getComponent<engine::SphereCollider>()->setRadius(0.1f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& zone = box("zone", {0, 0, 0}, {2, 2, 2}, true);
        zone.addComponent<ContactLog>();
        GameObject* holder = nullptr;
        GameObject* visitor = nullptr;
        if (c.part) {
            holder = &GameObject::create("cart");
            holder->addComponent<Rigidbody>().setIsKinematic(true);
            visitor = &GameObject::create("visitor", &holder->transform());
            visitor->transform().setLocalPosition({1.2f, 1.2f, 0});
            visitor->addComponent<engine::SphereCollider>().setRadius(0.5f);
        } else {
            visitor = &ball("visitor", {1.2f, 1.2f, 0}, 0.5f, false);
        }
        fixedSteps(3);
        EXPECT_EQ(takeContacts(), (Lines{"zone trigger-enter visitor"}));
        fixedSteps(5);
        EXPECT_TRUE(takeContacts().empty());
        c.end(zone, *visitor);
        fixedSteps(1);
        EXPECT_EQ(takeContacts(), (Lines{"zone trigger-exit visitor"}));
        fixedSteps(3);
        EXPECT_TRUE(takeContacts().empty());
        zone.destroy();
        (holder ? holder : visitor)->destroy();
        step();
        takeContacts();
    }
}

TEST_F(PhysicsTest, TheLayerMatrixDecidesWhichPairsMeet) {
    struct Case {
        int layer;
        bool restsOnGround;
    };
    auto& floor = ground();
    floor.setLayer(9);
    physics().ignoreLayerCollision(8, 9);
    EXPECT_TRUE(physics().getIgnoreLayerCollision(9, 8));
    const Case cases[] = {{0, true}, {8, false}, {10, true}};
    std::vector<GameObject*> balls;
    for (const Case& c : cases) {
        auto& o = ball("on" + std::to_string(c.layer), {c.layer * 1.5f, 1, 0});
        o.setLayer(c.layer);
        balls.push_back(&o);
    }
    fixedSteps(50);
    for (std::size_t i = 0; i < balls.size(); ++i)
        EXPECT_EQ(balls[i]->transform().position().y > 0, cases[i].restsOnGround) << cases[i].layer;

    // Meeting again works for pairs that were kept apart.
    physics().ignoreLayerCollision(8, 9, false);
    balls[1]->transform().setPosition({12, 1, 0});
    balls[1]->getComponent<Rigidbody>()->setVelocity({});
    fixedSteps(50);
    EXPECT_NEAR(balls[1]->transform().position().y, 0.5f, 0.03f);
}

class Wrecker : public engine::Behaviour {
public:
    void OnTriggerEnter(engine::Collider& other) override {
        ++heard;
        other.gameObject().destroy();
        gameObject().destroy();
    }
    int heard = 0;
};

TEST_F(PhysicsTest, EventsToDestroyedObjectsAreDroppedSafely) {
    auto& zone = box("zone", {0, 0, 0}, {4, 4, 4}, true);
    auto& first = zone.addComponent<Wrecker>();
    zone.addComponent<ContactLog>();
    auto& o = ball("ball", {0, 0, 0});
    o.getComponent<Rigidbody>()->setUseGravity(false);
    o.addComponent<ContactLog>();
    engine::Ref<Wrecker> ref(first);
    fixedSteps(1);
    EXPECT_FALSE(ref);  // removed at the end of that frame
    EXPECT_EQ(takeContacts(), (Lines{"zone trigger-enter ball", "ball trigger-enter zone"}));
    fixedSteps(5);
    EXPECT_TRUE(takeContacts().empty());
    EXPECT_EQ(physics().simulatedObjectCount(), 0);
}

TEST_F(PhysicsTest, WhatMovesIsPlacedWithoutRebuildingAnything) {
    ground();
    auto& wall = box("wall", {5, 1, 0}, {1, 2, 4});
    // A kinematic body carried by a falling one: the step moves it, nothing else does.
    auto& crate = box("crate", {0, 6, 0}, {1, 1, 1});
    crate.addComponent<Rigidbody>();
    auto& rider = GameObject::create("rider", &crate.transform());
    rider.transform().setLocalPosition({3, 0, 0});
    rider.addComponent<engine::BoxCollider>().setSize({0.5f, 0.5f, 0.5f});
    rider.addComponent<Rigidbody>().setIsKinematic(true);
    fixedSteps(1);
    const std::uint64_t passes = physics().structurePassCount();

    engine::RaycastHit hit;
    wall.transform().setPosition({-5, 1, 0});  // moved by game code, found by the next query
    ASSERT_TRUE(engine::Physics::Raycast({0, 1, 0}, {-1, 0, 0}, hit, 20));
    EXPECT_EQ(hit.collider->gameObject().name(), "wall");
    EXPECT_NEAR(hit.point.x, -4.5f, 1e-3f);
    EXPECT_FALSE(engine::Physics::Raycast({0, 1, 0}, {1, 0, 0}, hit, 4.5f));

    fixedSteps(100);  // the crate falls onto the ground, the rider with it
    const Vector3 at = rider.transform().position();
    EXPECT_LT(at.y, 2.0f);
    ASSERT_TRUE(engine::Physics::Raycast({at.x, 10, at.z}, {0, -1, 0}, hit, 20));
    EXPECT_EQ(hit.collider->gameObject().name(), "rider");
    EXPECT_NEAR(hit.point.y, at.y + 0.25f, 0.02f);
    EXPECT_EQ(physics().structurePassCount(), passes);

    wall.getComponent<engine::BoxCollider>()->setSize({1, 3, 4});  // a new shape is a structure change
    fixedSteps(1);
    EXPECT_EQ(physics().structurePassCount(), passes + 1);
}

std::uint64_t runScene(std::uint64_t seed, int steps, Vector3 push) {
    engine::World world;
    engine::Random::seed(seed);
    auto& floor = GameObject::create("ground");
    floor.transform().setPosition({0, -0.5f, 0});
    floor.addComponent<engine::BoxCollider>().setSize({30, 1, 30});
    for (int i = 0; i < 40; ++i) {
        auto& o = GameObject::create("b");
        o.transform().setPosition({engine::Random::range(-3.0f, 3.0f), 1 + i * 0.6f, engine::Random::range(-3.0f, 3.0f)});
        if (i % 2)
            o.addComponent<engine::SphereCollider>().setRadius(0.3f);
        else
            o.addComponent<engine::BoxCollider>().setSize({0.5f, 0.5f, 0.5f});
        auto& body = o.addComponent<Rigidbody>();
        body.setMass(engine::Random::range(0.5f, 2.0f));
        if (i == 0) body.addForce(push, engine::ForceMode::Impulse);
    }
    for (int i = 0; i < steps; ++i) world.frame(0.02);
    return world.subsystem<engine::PhysicsWorld>().stateHash();
}

TEST_F(PhysicsTest, SameSeedAndInputsGiveTheSameStateAfterAThousandSteps) {
    std::uint64_t first = runScene(7, 1000, {1, 0, 0});
    std::uint64_t second = runScene(7, 1000, {1, 0, 0});
    EXPECT_EQ(first, second);
    EXPECT_NE(first, runScene(7, 1000, {1.5f, 0, 0}));
    EXPECT_NE(first, runScene(8, 1000, {1, 0, 0}));
}

}  // namespace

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

TEST_F(PhysicsTest, GravityOffAndKinematicBodiesStayPut) {
    auto& floating = ball("floating", {0, 5, 0});
    floating.getComponent<Rigidbody>()->setUseGravity(false);
    auto& held = ball("held", {3, 5, 0});
    held.getComponent<Rigidbody>()->setIsKinematic(true);
    fixedSteps(20);
    EXPECT_EQ(floating.transform().position(), (Vector3{0, 5, 0}));
    EXPECT_EQ(held.transform().position(), (Vector3{3, 5, 0}));

    // Switching kinematic off lets it fall from the next step.
    held.getComponent<Rigidbody>()->setIsKinematic(false);
    fixedSteps(10);
    EXPECT_LT(held.transform().position().y, 4.9f);
}

TEST_F(PhysicsTest, ForcesActForOneStepAndImpulsesAtOnce) {
    struct Case {
        engine::ForceMode mode;
        float mass;
        float expectedVelocityX;
    };
    const Case cases[] = {
        {engine::ForceMode::Force, 2, 10.0f / 2 * 0.02f},
        {engine::ForceMode::Acceleration, 2, 10.0f * 0.02f},
        {engine::ForceMode::Impulse, 2, 10.0f / 2},
        {engine::ForceMode::VelocityChange, 2, 10.0f},
    };
    std::vector<Rigidbody*> bodies;
    for (int i = 0; i < 4; ++i) {
        auto& o = ball("b" + std::to_string(i), {i * 3.0f, 5, 0});
        auto* b = o.getComponent<Rigidbody>();
        b->setUseGravity(false);
        b->setMass(cases[i].mass);
        bodies.push_back(b);
    }
    fixedSteps(1);
    for (int i = 0; i < 4; ++i) bodies[i]->addForce({10, 0, 0}, cases[i].mode);
    fixedSteps(1);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(bodies[i]->velocity().x, cases[i].expectedVelocityX, 1e-4f) << i;
    // Nothing carries over into the next step.
    fixedSteps(3);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(bodies[i]->velocity().x, cases[i].expectedVelocityX, 1e-4f) << i;
}

TEST_F(PhysicsTest, RelativeForceFollowsTheBodysRotation) {
    auto& o = ball("b", {0, 5, 0});
    o.transform().setRotation(engine::Quaternion::euler({0, 90, 0}));  // local +z is world +x
    auto& body = *o.getComponent<Rigidbody>();
    body.setUseGravity(false);
    body.addRelativeForce({0, 0, 1}, engine::ForceMode::VelocityChange);
    fixedSteps(1);
    EXPECT_NEAR(body.velocity().x, 1, 1e-4f);
    EXPECT_NEAR(body.velocity().z, 0, 1e-4f);
}

TEST_F(PhysicsTest, BadValuesAreErrorLinesAndChangeNothing) {
    auto& body = ball("b", {0, 5, 0}).addComponent<Rigidbody>();
    body.setMass(-1);
    body.setMass(std::nanf(""));
    EXPECT_FLOAT_EQ(body.mass(), 1.0f);
    body.addForce({std::numeric_limits<float>::infinity(), 0, 0});
    physics().ignoreLayerCollision(3, 32);
    EXPECT_TRUE(log.contains("mass must be above 0"));
    EXPECT_TRUE(log.contains("force must be finite"));
    EXPECT_TRUE(log.contains("layers are 0 to 31"));
    fixedSteps(2);
    EXPECT_TRUE(std::isfinite(body.transform().position().x));
}

TEST_F(PhysicsTest, MovingATransformTeleportsTheBodyAtTheNextStepKeepingItsVelocity) {
    auto& o = ball("b", {0, 50, 0});
    auto& body = *o.getComponent<Rigidbody>();
    fixedSteps(10);
    float speed = body.velocity().y;
    o.transform().setPosition({5, 20, 0});
    fixedSteps(1);
    EXPECT_NEAR(o.transform().position().x, 5, 1e-5f);
    EXPECT_NEAR(o.transform().position().y, 20 + (speed - 9.81f * 0.02f) * 0.02f, 1e-4f);
    EXPECT_NEAR(body.velocity().y, speed - 9.81f * 0.02f, 1e-4f);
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

TEST_F(PhysicsTest, ChildCollidersOfABodyMakeOneCompoundAndTellTheBodysObject) {
    ground();
    auto& cart = GameObject::create("cart");
    cart.transform().setPosition({0, 3, 0});
    auto& cartLog = cart.addComponent<ContactLog>();
    auto& body = cart.addComponent<Rigidbody>();
    auto& left = GameObject::create("left", &cart.transform());
    left.transform().setLocalPosition({-1, 0, 0});
    left.addComponent<engine::BoxCollider>().setSize({0.5f, 0.5f, 0.5f});
    left.addComponent<ContactLog>();
    auto& right = GameObject::create("right", &cart.transform());
    right.transform().setLocalPosition({1, 0, 0});
    right.addComponent<engine::BoxCollider>().setSize({0.5f, 0.5f, 0.5f});
    fixedSteps(150);
    // Both children rest on the ground: one body, not two falling boxes.
    EXPECT_NEAR(cart.transform().position().y, 0.25f, 0.03f);
    EXPECT_NEAR(left.transform().position().y, 0.25f, 0.03f);
    EXPECT_NEAR(left.transform().position().x, -1, 0.03f);
    EXPECT_EQ(left.getComponent<engine::Collider>()->attachedRigidbody(), &body);
    Lines contacts = takeContacts();
    // The child's own behaviour hears its contact, and so does the body's object.
    EXPECT_EQ(std::count(contacts.begin(), contacts.end(), "left collision-enter ground"), 1);
    EXPECT_EQ(std::count(contacts.begin(), contacts.end(), "cart collision-enter ground"), 2);
    EXPECT_EQ(std::count(contacts.begin(), contacts.end(), "right collision-enter ground"), 0);
    EXPECT_EQ(cartLog.last.gameObject->name(), "ground");

    engine::RaycastHit hit;
    ASSERT_TRUE(engine::Physics::Raycast({1, 5, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider, right.getComponent<engine::Collider>());
    EXPECT_EQ(hit.rigidbody, &body);
}

TEST_F(PhysicsTest, ACollidersCentreScaleAndShapeAreWhatTheBodyRestsOn) {
    ground();
    struct Case {
        const char* name;
        float expectedY;
    };
    auto& scaled = ball("scaled", {-6, 3, 0});
    scaled.transform().setLocalScale({2, 2, 2});  // radius 1
    auto& offset = ball("offset", {-3, 3, 0});
    offset.getComponent<engine::SphereCollider>()->setCenter({0, -0.5f, 0});  // rests with its origin at 1
    auto& capsule = GameObject::create("capsule");
    capsule.transform().setPosition({0, 3, 0});
    auto& cc = capsule.addComponent<engine::CapsuleCollider>();
    cc.setHeight(2);
    cc.setRadius(0.3f);
    capsule.addComponent<Rigidbody>().setConstraints(engine::kFreezeRotation);
    auto& hull = GameObject::create("hull");
    hull.transform().setPosition({3, 3, 0});
    auto& mesh = hull.addComponent<engine::MeshCollider>();
    mesh.setConvex(true);
    mesh.setMesh({{-0.5f, -0.7f, -0.5f}, {0.5f, -0.7f, -0.5f}, {-0.5f, -0.7f, 0.5f}, {0.5f, -0.7f, 0.5f}, {0, 0.7f, 0}},
                 {});
    hull.addComponent<Rigidbody>().setConstraints(engine::kFreezeRotation);
    fixedSteps(150);
    const Case cases[] = {{"scaled", 1}, {"offset", 1}, {"capsule", 1}, {"hull", 0.7f}};
    for (const Case& c : cases)
        EXPECT_NEAR(GameObject::find(c.name)->transform().position().y, c.expectedY, 0.05f) << c.name;
}

TEST_F(PhysicsTest, AStaticTriangleMeshHoldsBodiesAndABadMeshIsAnErrorLine) {
    auto& floor = GameObject::create("floor");
    auto& mesh = floor.addComponent<engine::MeshCollider>();
    mesh.setMesh({{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}}, {0, 2, 1, 0, 3, 2});
    auto& o = ball("ball", {0, 2, 0});
    fixedSteps(100);
    EXPECT_NEAR(o.transform().position().y, 0.5f, 0.05f);

    auto& broken = GameObject::create("broken").addComponent<engine::MeshCollider>();
    broken.setMesh({{0, 0, 0}}, {0, 1, 2});
    broken.setMesh({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1});
    EXPECT_TRUE(log.contains("index 1 is past its 1 vertices"));
    EXPECT_TRUE(log.contains("indices are not whole triangles"));
    EXPECT_EQ(broken.sharedMesh(), nullptr);
    fixedSteps(2);
}

TEST_F(PhysicsTest, DisablingAColliderTakesEffectAtTheNextStep) {
    auto& floor = ground();
    auto& o = ball("ball", {0, 0.5f, 0});
    fixedSteps(200);  // long enough for the resting ball to fall asleep
    EXPECT_NEAR(o.transform().position().y, 0.5f, 0.02f);
    auto* collider = floor.getComponent<engine::Collider>();
    collider->setEnabled(false);
    EXPECT_FALSE(collider->isLive());
    fixedSteps(1);
    EXPECT_LT(o.transform().position().y, 0.5f);
    fixedSteps(20);
    EXPECT_LT(o.transform().position().y, 0.0f);
    // No exit is sent for a collider that left; enabling it again is a fresh start.
    EXPECT_TRUE(takeContacts().empty());
}

TEST_F(PhysicsTest, ADisabledTriggerStopsReactingAndEnablingItReactsAgain) {
    auto& zone = box("zone", {0, 0, 0}, {4, 4, 4}, true);
    zone.addComponent<ContactLog>();
    auto& o = ball("ball", {0, 0, 0});
    o.getComponent<Rigidbody>()->setUseGravity(false);
    fixedSteps(1);
    EXPECT_EQ(takeContacts(), (Lines{"zone trigger-enter ball"}));
    zone.getComponent<engine::Collider>()->setEnabled(false);
    fixedSteps(3);
    EXPECT_TRUE(takeContacts().empty());
    zone.getComponent<engine::Collider>()->setEnabled(true);
    fixedSteps(1);
    EXPECT_EQ(takeContacts(), (Lines{"zone trigger-enter ball"}));
}

TEST_F(PhysicsTest, ARigidBodyAddedMidGameJoinsAtTheNextStep) {
    auto& crate = box("crate", {0, 5, 0}, {1, 1, 1});
    fixedSteps(5);
    EXPECT_EQ(crate.transform().position().y, 5);
    auto& body = crate.addComponent<Rigidbody>();
    EXPECT_FALSE(body.isSimulated());
    step(1, 0.01);  // a frame with no fixed step
    EXPECT_EQ(crate.transform().position().y, 5);
    EXPECT_FALSE(body.isSimulated());
    step(1, 0.01);
    EXPECT_TRUE(body.isSimulated());
    EXPECT_LT(crate.transform().position().y, 5);
    EXPECT_LT(body.velocity().y, 0);
}

TEST_F(PhysicsTest, RemovingABodyLeavesItsCollidersStatic) {
    ground();
    auto& o = ball("ball", {0, 5, 0});
    fixedSteps(10);
    auto& body = *o.getComponent<Rigidbody>();
    body.setEnabled(false);
    float y = o.transform().position().y;
    fixedSteps(10);
    EXPECT_EQ(o.transform().position().y, y);
    engine::RaycastHit hit;
    ASSERT_TRUE(engine::Physics::Raycast({0, 10, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider, o.getComponent<engine::Collider>());
    EXPECT_EQ(hit.rigidbody, nullptr);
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

// Colliders: compound bodies from children, shapes, centres and scale, and
// switching colliders off and on.

#include "engine/physics/collider.h"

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

// The body sits on the parent and the boxes on its children. The children supply the shape, the
// parent is what moves, and a contact is reported both to the touched child and to the body's
// object.
TEST_F(PhysicsTest, ChildCollidersOfABodyMakeOneCompoundAndTellTheBodysObject) {
    ground();
    auto& cart = GameObject::create("cart");
    cart.transform().setPosition({0, 3, 0});
    auto& cartLog = cart.addComponent<ContactLog>();
    auto& body = cart.addComponent<Rigidbody>();
    auto& left = GameObject::create("left", &cart.transform());
    left.transform().setLocalPosition({-1, 0, 0});
    // A box 0.5 high reaches 0.25 below its centre, and the child has no height offset, so the
    // cart also comes to rest at y = 0.25.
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
    // The cart hears one enter for each child box that lands, hence two, though it has no collider
    // of its own.
    EXPECT_EQ(std::count(contacts.begin(), contacts.end(), "cart collision-enter ground"), 2);
    // No ContactLog was added to "right", so no line can start with its name.
    EXPECT_EQ(std::count(contacts.begin(), contacts.end(), "right collision-enter ground"), 0);
    EXPECT_EQ(cartLog.last.gameObject->name(), "ground");

    engine::RaycastHit hit;
    ASSERT_TRUE(engine::Physics::Raycast({1, 5, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider, right.getComponent<engine::Collider>());
    EXPECT_EQ(hit.rigidbody, &body);
}

TEST_F(PhysicsTest, ATriggerOnAChildOfAMovingBodyTellsTheBodysObject) {
    // A hazard: a kinematic body carried by game code, its trigger on a child.
    auto& hazard = GameObject::create("hazard");
    hazard.addComponent<Rigidbody>().setIsKinematic(true);
    hazard.addComponent<ContactLog>();
    auto& volume = GameObject::create("volume", &hazard.transform());
    volume.addComponent<engine::SphereCollider>().setIsTrigger(true);
    // Without a Rigidbody the crowd is a fixed box, reaching from x = 4.5 to 5.5.
    auto& crowd = box("crowd", {5, 0, 0}, {1, 1, 1});
    crowd.addComponent<ContactLog>();
    fixedSteps(2);
    EXPECT_TRUE(takeContacts().empty());
    hazard.transform().setPosition({4.5f, 0, 0});
    fixedSteps(1);
    // The log on the body's object writes as "hazard", while the crowd is told of the collider and
    // so names the child "volume". Comparing whole lists also fixes the order of the two lines.
    EXPECT_EQ(takeContacts(), (Lines{"hazard trigger-enter crowd", "crowd trigger-enter volume"}));
    hazard.transform().setPosition({0, 0, 0});
    fixedSteps(1);
    EXPECT_EQ(takeContacts(), (Lines{"hazard trigger-exit crowd", "crowd trigger-exit volume"}));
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
    // The height includes the round ends: the lowest point is 2 / 2 = 1 below the centre, not 1 +
    // 0.3.
    cc.setHeight(2);
    cc.setRadius(0.3f);
    // If it could tip over, the capsule might lie on its side and rest at its radius, 0.3, instead
    // of 1.
    capsule.addComponent<Rigidbody>().setConstraints(engine::kFreezeRotation);
    auto& hull = GameObject::create("hull");
    hull.transform().setPosition({3, 3, 0});
    auto& mesh = hull.addComponent<engine::MeshCollider>();
    mesh.setConvex(true);
    // A pyramid with its base at -0.7. The index list stays empty because the convex shape is made
    // from the points alone.
    mesh.setMesh({{-0.5f, -0.7f, -0.5f}, {0.5f, -0.7f, -0.5f}, {-0.5f, -0.7f, 0.5f}, {0.5f, -0.7f, 0.5f}, {0, 0.7f, 0}},
                 {});
    hull.addComponent<Rigidbody>().setConstraints(engine::kFreezeRotation);
    fixedSteps(150);
    // Each expected height is the distance from the origin down to the lowest point, such as 0.5 *
    // 2 = 1 for the scaled ball and 0.5 + 0.5 = 1 for the offset one.
    const Case cases[] = {{"scaled", 1}, {"offset", 1}, {"capsule", 1}, {"hull", 0.7f}};
    for (const Case& c : cases)
        EXPECT_NEAR(GameObject::find(c.name)->transform().position().y, c.expectedY, 0.05f) << c.name;
}

TEST_F(PhysicsTest, DisablingAColliderTakesEffectAtTheNextStep) {
    auto& floor = ground();
    auto& o = ball("ball", {0, 0.5f, 0});
    fixedSteps(200);  // long enough for the resting ball to fall asleep
    EXPECT_NEAR(o.transform().position().y, 0.5f, 0.02f);
    auto* collider = floor.getComponent<engine::Collider>();
    collider->setEnabled(false);
    // The flag changes at once, before any step has run; the ball only loses its support in the
    // step that follows.
    EXPECT_FALSE(collider->isLive());
    fixedSteps(1);
    EXPECT_LT(o.transform().position().y, 0.5f);
    // The floor's top is at y = 0, so a centre below that height means the ball went through where
    // the floor was.
    fixedSteps(20);
    EXPECT_LT(o.transform().position().y, 0.0f);
    // No exit is sent for a collider that left; enabling it again is a fresh start.
    EXPECT_TRUE(takeContacts().empty());
}

TEST_F(PhysicsTest, ADisabledTriggerStopsReactingAndEnablingItReactsAgain) {
    auto& zone = box("zone", {0, 0, 0}, {4, 4, 4}, true);
    zone.addComponent<ContactLog>();
    auto& o = ball("ball", {0, 0, 0});
    // Without gravity the ball stays in the middle of the zone, so later events come from the
    // switching and not from its motion.
    o.getComponent<Rigidbody>()->setUseGravity(false);
    fixedSteps(1);
    EXPECT_EQ(takeContacts(), (Lines{"zone trigger-enter ball"}));
    zone.getComponent<engine::Collider>()->setEnabled(false);
    fixedSteps(3);
    EXPECT_TRUE(takeContacts().empty());
    zone.getComponent<engine::Collider>()->setEnabled(true);
    fixedSteps(1);
    // The ball never left, yet a second enter arrives: disabling the zone dropped the old overlap,
    // so it counts as new.
    EXPECT_EQ(takeContacts(), (Lines{"zone trigger-enter ball"}));
}

}  // namespace

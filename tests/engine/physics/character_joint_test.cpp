// Joints on the deterministic clock: they hold the anchor together, keep their
// limits, let go when disabled, stay out of the simulation between kinematic
// bodies, and keep the step deterministic.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/property_registry.h"
#include "engine/physics/character_joint.h"
#include "tests/engine/physics/physics_fixture.h"

namespace {

using engine::CharacterJoint;
using engine::GameObject;
using engine::Rigidbody;
using engine::Vector3;
using physics_testing::PhysicsTest;

constexpr float kPi = 3.14159265358979f;

float degreesBetween(Vector3 a, Vector3 b) {
    float c = Vector3::dot(a.normalized(), b.normalized());
    return std::acos(std::fmax(-1.0f, std::fmin(1.0f, c))) * 180 / kPi;
}

class CharacterJointTest : public PhysicsTest {
protected:
    /// A box with a body at `at`.
    GameObject& part(const char* name, Vector3 at, Vector3 size, bool kinematic) {
        GameObject& o = box(name, at, size);
        o.addComponent<Rigidbody>().setIsKinematic(kinematic);
        return o;
    }
    /// A 1 m bar hanging under a fixed (kinematic) block, joined at the bar's top.
    struct Pendulum {
        GameObject* top;
        GameObject* bar;
        CharacterJoint* joint;
    };
    Pendulum pendulum(bool topKinematic = true) {
        GameObject& top = part("top", {0, 5, 0}, {0.4f, 0.4f, 0.4f}, topKinematic);
        GameObject& bar = part("bar", {0, 4.3f, 0}, {0.2f, 1, 0.2f}, false);
        auto& joint = bar.addComponent<CharacterJoint>();
        joint.setAnchor({0, 0.5f, 0});
        joint.setConnectedBody(*top.getComponent<Rigidbody>());
        return {&top, &bar, &joint};
    }
    /// Removes every object, so the next case of a table starts on an empty world.
    void wipe() {
        for (GameObject* o : world().roots()) o->destroy();
        step(1);
    }
    static Vector3 anchorOn(const GameObject& o, Vector3 local) { return o.transform().transformPoint(local); }
};

TEST_F(CharacterJointTest, TheAnchorStaysTogetherUnderGravityAndThroughALanding) {
    struct Case {
        const char* what;
        bool topKinematic;
        Vector3 push;
    };
    const Case cases[] = {
        {"a pendulum pushed sideways", true, {4, 0, 2}},
        {"a free pair falling onto the ground, spinning", false, {2, 0, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        wipe();
        ground();
        Pendulum p = pendulum(c.topKinematic);
        p.bar->getComponent<Rigidbody>()->setVelocity(c.push);
        p.bar->getComponent<Rigidbody>()->setAngularVelocity({0, 3, 0});
        float worst = 0;
        for (int i = 0; i < 200; ++i) {
            fixedSteps(1);
            Vector3 onBar = anchorOn(*p.bar, {0, 0.5f, 0});
            Vector3 onTop = anchorOn(*p.top, {0, -0.2f, 0});
            worst = std::fmax(worst, (onBar - onTop).magnitude());
        }
        EXPECT_TRUE(p.joint->isSimulated());
        EXPECT_LT(worst, 0.05f);
        if (!c.topKinematic) {
            EXPECT_LT(p.top->transform().position().y, 2);  // it did fall
        }
    }
}

TEST_F(CharacterJointTest, SwingAndTwistStayWithinTheirLimits) {
    struct Case {
        const char* what;
        Vector3 push, spin;
        float swing1, swing2, twist;
    };
    // The bar hangs along -y: the twist axis is the bar, swing 1 about x, swing 2 about z.
    const Case cases[] = {
        {"swing about x (a push along z)", {0, 0, 6}, {}, 20, 60, 20},
        {"swing about z (a push along x)", {6, 0, 0}, {}, 60, 20, 20},
        {"twist about the bar", {}, {0, 4, 0}, 45, 45, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        wipe();
        Pendulum p = pendulum();
        p.joint->setSwing1Limit(c.swing1);
        p.joint->setSwing2Limit(c.swing2);
        p.joint->setTwistLimit(c.twist);
        auto& body = *p.bar->getComponent<Rigidbody>();
        body.setUseGravity(false);
        body.setVelocity(c.push);
        body.setAngularVelocity(c.spin);
        float swing = 0, twist = 0;
        for (int i = 0; i < 200; ++i) {
            fixedSteps(1);
            const engine::Transform& t = p.bar->transform();
            swing = std::fmax(swing, degreesBetween(t.up(), {0, 1, 0}));
            // The twist part of the bar's rotation about its own length.
            engine::Quaternion q = t.rotation();
            twist = std::fmax(twist, std::fabs(2 * std::atan2(q.y, q.w)) * 180 / kPi);
        }
        float swingLimit = c.push.z != 0 ? c.swing1 : c.swing2;
        if (c.push.sqrMagnitude() > 0) {
            EXPECT_GT(swing, swingLimit * 0.8f);  // it reached the limit ...
            EXPECT_LT(swing, swingLimit + 4);     // ... and the limit held
        } else {
            EXPECT_GT(twist, c.twist * 0.8f);
            EXPECT_LT(twist, c.twist + 5);  // a limit acts from the step that crosses it
        }
    }
}

TEST_F(CharacterJointTest, AHingeBendsOneWayOnlyWithinItsRange) {
    struct Case {
        const char* what;
        float low, high;
        float pushZ;  // along +z the bar's foot swings ahead: a negative turn about x
        bool towardHigh;
    };
    // A knee (0 .. 120) and an elbow (-120 .. 0) about the bar's x, each pushed both ways.
    const Case cases[] = {
        {"a knee bent back", 0, 120, -2, true},
        {"a knee pushed the wrong way", 0, 120, 2, false},
        {"an elbow bent forward", -120, 0, 2, false},
        {"an elbow pushed the wrong way", -120, 0, -2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        wipe();
        Pendulum p = pendulum();
        p.joint->setAxis({1, 0, 0});
        p.joint->setSwingAxis({0, 1, 0});
        p.joint->setSwing1Limit(5);
        p.joint->setSwing2Limit(5);
        p.joint->setLowTwistLimit(c.low);
        p.joint->setHighTwistLimit(c.high);
        auto& body = *p.bar->getComponent<Rigidbody>();
        body.setUseGravity(false);
        body.setVelocity({0, 0, c.pushZ});
        float least = 0, most = 0, sideways = 0;
        for (int i = 0; i < 200; ++i) {
            fixedSteps(1);
            const engine::Transform& t = p.bar->transform();
            engine::Quaternion q = t.rotation();
            float bend = std::remainder(2 * std::atan2(q.x, q.w) * 180 / kPi, 360.0f);
            least = std::fmin(least, bend);
            most = std::fmax(most, bend);
            sideways = std::fmax(sideways, std::fabs(t.up().x) * 180 / kPi);
        }
        // A limit acts from the step that crosses it.
        EXPECT_GE(least, c.low - 5) << "it never bends past its low end";
        EXPECT_LE(most, c.high + 5) << "nor past its high end";
        if (c.towardHigh && c.high > 0)
            EXPECT_GT(most, c.high * 0.8f) << "it bends freely within its range";
        else if (c.low < 0)
            EXPECT_LT(least, c.low * 0.8f) << "it bends freely within its range";
        EXPECT_LT(sideways, 10) << "a hinge, not a ball";
    }
}

TEST_F(CharacterJointTest, ADisabledJointLetsGoAndAnEnabledOneTakesHoldAgain) {
    Pendulum p = pendulum();
    fixedSteps(10);
    EXPECT_NEAR(p.bar->transform().position().y, 4.3f, 0.02f);
    p.joint->setEnabled(false);
    fixedSteps(25);  // half a second of free fall: 1.2 m
    EXPECT_FALSE(p.joint->isSimulated());
    EXPECT_LT(p.bar->transform().position().y, 3.2f);

    // Back at the place it joined, it hangs there again.
    p.bar->transform().setPosition({0, 4.3f, 0});
    p.bar->transform().setRotation({});
    p.bar->getComponent<Rigidbody>()->setVelocity({});
    p.joint->setEnabled(true);
    fixedSteps(50);
    EXPECT_TRUE(p.joint->isSimulated());
    EXPECT_NEAR(p.bar->transform().position().y, 4.3f, 0.03f);
}

TEST_F(CharacterJointTest, JointsBetweenKinematicBodiesStayOutUntilOneTurnsDynamic) {
    // An animated bone pair: kinematic bodies without solid colliders are out of Bullet's world.
    auto bone = [&](const char* name, Vector3 at) -> GameObject& {
        GameObject& o = GameObject::create(name);
        o.transform().setPosition(at);
        o.addComponent<Rigidbody>().setIsKinematic(true);
        return o;
    };
    GameObject& upper = bone("upper", {0, 2, 0});
    GameObject& lower = bone("lower", {0, 1.5f, 0});
    auto& joint = lower.addComponent<CharacterJoint>();
    joint.setAnchor({0, 0.5f, 0});
    joint.setConnectedBody(*upper.getComponent<Rigidbody>());
    fixedSteps(3);
    EXPECT_EQ(physics().simulatedObjectCount(), 0);
    EXPECT_EQ(physics().simulatedJointCount(), 0);
    EXPECT_FALSE(joint.isSimulated());

    // The lower one goes limp: the upper one, still animated, joins to hold it.
    lower.getComponent<Rigidbody>()->setIsKinematic(false);
    fixedSteps(50);
    EXPECT_EQ(physics().simulatedObjectCount(), 2);
    EXPECT_EQ(physics().simulatedJointCount(), 1);
    EXPECT_NEAR((lower.transform().transformPoint({0, 0.5f, 0}) - upper.transform().position()).magnitude(), 0, 0.02f);

    // Animated again: both leave.
    lower.getComponent<Rigidbody>()->setIsKinematic(true);
    fixedSteps(1);
    EXPECT_EQ(physics().simulatedObjectCount(), 0);
    EXPECT_EQ(physics().simulatedJointCount(), 0);
}

TEST_F(CharacterJointTest, AJointTakesHoldWhicheverComesFirstAndAgainWhenItsBodyComesBack) {
    // The joint and its connected body come before the body it sits on.
    GameObject& top = part("top", {0, 5, 0}, {0.4f, 0.4f, 0.4f}, true);
    GameObject& bar = box("bar", {0, 4.3f, 0}, {0.2f, 1, 0.2f});
    auto& joint = bar.addComponent<CharacterJoint>();
    joint.setAnchor({0, 0.5f, 0});
    joint.setConnectedBody(*top.getComponent<Rigidbody>());
    fixedSteps(2);
    EXPECT_EQ(physics().simulatedJointCount(), 0);
    EXPECT_EQ(physics().simulatedObjectCount(), 2);  // two static boxes for now

    auto hangs = [&](const char* when) {
        SCOPED_TRACE(when);
        fixedSteps(25);
        EXPECT_TRUE(joint.isSimulated());
        EXPECT_EQ(physics().simulatedJointCount(), 1);
        EXPECT_NEAR(bar.transform().position().y, 4.3f, 0.03f);
    };
    bar.addComponent<Rigidbody>();
    hangs("its own body joined");

    // The connected body goes: the bar falls. It comes back: the joint holds again.
    top.setActive(false);
    fixedSteps(25);
    EXPECT_FALSE(joint.isSimulated());
    EXPECT_LT(bar.transform().position().y, 3.2f);
    bar.transform().setPosition({0, 4.3f, 0});
    bar.transform().setRotation({});
    bar.getComponent<Rigidbody>()->setVelocity({});
    top.setActive(true);
    hangs("the connected body came back");

    // The same with the bar's own body switched off and on.
    bar.getComponent<Rigidbody>()->setEnabled(false);
    fixedSteps(1);
    EXPECT_EQ(physics().simulatedJointCount(), 0);
    bar.getComponent<Rigidbody>()->setEnabled(true);
    hangs("its own body came back");

    // A kinematic top holding nothing dynamic leaves Bullet's world once the bar turns kinematic too.
    GameObject& bone = part("bone", {3, 5, 0}, {0.2f, 0.2f, 0.2f}, true);
    bone.getComponent<engine::BoxCollider>()->setEnabled(false);
    auto& held = bar.addComponent<CharacterJoint>();
    held.setConnectedBody(*bone.getComponent<Rigidbody>());
    fixedSteps(1);
    EXPECT_EQ(physics().simulatedJointCount(), 2);
    EXPECT_EQ(physics().simulatedObjectCount(), 3);  // top, bar and the bone, pinned by the dynamic bar
    bar.getComponent<Rigidbody>()->setIsKinematic(true);
    fixedSteps(1);
    EXPECT_EQ(physics().simulatedJointCount(), 0);
    EXPECT_EQ(physics().simulatedObjectCount(), 2);  // the bone has no collider and nothing to hold
}

TEST_F(CharacterJointTest, TheJoinedPairDoesNotCollideUnlessAsked) {
    for (bool enable : {false, true}) {
        SCOPED_TRACE(enable ? "collision enabled" : "collision disabled");
        wipe();
        takeContacts();
        // Two overlapping boxes in free space, joined where they overlap.
        GameObject& a = part("a", {0, 5, 0}, {1, 1, 1}, false);
        GameObject& b = part("b", {0.8f, 5, 0}, {1, 1, 1}, false);
        a.getComponent<Rigidbody>()->setUseGravity(false);
        b.getComponent<Rigidbody>()->setUseGravity(false);
        a.addComponent<physics_testing::ContactLog>();
        auto& joint = b.addComponent<CharacterJoint>();
        joint.setAnchor({-0.4f, 0, 0});
        joint.setConnectedBody(*a.getComponent<Rigidbody>());
        joint.setEnableCollision(enable);
        fixedSteps(5);
        EXPECT_EQ(!takeContacts().empty(), enable);
    }
}

TEST_F(CharacterJointTest, TheSameJointedSceneGivesTheSameState) {
    auto run = [&](Vector3 push) {
        wipe();
        ground();
        GameObject* previous = nullptr;
        for (int i = 0; i < 8; ++i) {
            GameObject& link = part("link", {0.6f * i, 6, 0}, {0.5f, 0.2f, 0.2f}, false);
            if (previous) {
                auto& joint = link.addComponent<CharacterJoint>();
                joint.setAxis({1, 0, 0});
                joint.setSwingAxis({0, 0, 1});
                joint.setAnchor({-0.3f, 0, 0});
                joint.setConnectedBody(*previous->getComponent<Rigidbody>());
            } else {
                link.getComponent<Rigidbody>()->setVelocity(push);
            }
            previous = &link;
        }
        fixedSteps(300);
        return physics().stateHash();
    };
    std::uint64_t first = run({0, 0, 1});
    EXPECT_EQ(first, run({0, 0, 1}));
    EXPECT_NE(first, run({0, 0, 1.5f}));
}

TEST_F(CharacterJointTest, FieldsByNameAndBadValuesRefused) {
    auto& registry = engine::PropertyRegistry::global();
    std::string error;
    GameObject& o = GameObject::create("bone");
    auto* joint = dynamic_cast<CharacterJoint*>(registry.create(o, "CharacterJoint", error));
    ASSERT_NE(joint, nullptr) << error;
    ASSERT_TRUE(registry.setText(*joint, "swing1Limit", "30", error)) << error;
    ASSERT_TRUE(registry.setText(*joint, "anchor", "(0, 0.5, 0)", error)) << error;
    EXPECT_FLOAT_EQ(joint->swing1Limit(), 30);
    EXPECT_EQ(joint->anchor(), (Vector3{0, 0.5f, 0}));
    for (const char* bad : {"-1", "180"}) {
        EXPECT_FALSE(registry.setText(*joint, "twistLimit", bad, error)) << bad;
        EXPECT_EQ(error, "CharacterJoint.twistLimit must be 0 to 177 degrees");
    }
    EXPECT_FLOAT_EQ(joint->twistLimit(), 20);
    // A one-sided range by its two ends; the symmetric limit is half its width and sets it back.
    ASSERT_TRUE(registry.setText(*joint, "lowTwistLimit", "0", error)) << error;
    ASSERT_TRUE(registry.setText(*joint, "highTwistLimit", "140", error)) << error;
    EXPECT_FLOAT_EQ(joint->twistLimit(), 70);
    EXPECT_FALSE(registry.setText(*joint, "highTwistLimit", "200", error));
    EXPECT_EQ(error, "CharacterJoint.highTwistLimit must be -177 to 177 degrees");
    joint->setTwistLimit(15);
    EXPECT_FLOAT_EQ(joint->lowTwistLimit(), -15);
    EXPECT_FLOAT_EQ(joint->highTwistLimit(), 15);
    joint->setAxis({0, 0, 0});
    EXPECT_EQ(joint->axis(), (Vector3{0, 1, 0}));
    EXPECT_TRUE(log.contains("axis must be a finite, non-zero vector"));
}

}  // namespace

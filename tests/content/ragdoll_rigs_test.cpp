// The ragdolls the soldier and the crowd templates fall as: how many bodies
// each simulates, and knees and elbows that bend only the way they bend, however
// the fall throws them.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "content/library.h"
#include "engine/anim/animator.h"
#include "engine/core/behaviour.h"
#include "engine/core/template.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "tests/support/engine_test.h"

namespace {

constexpr float kPi = 3.14159265358979f;

struct Hinge {
    const char* bone;    // the lower bone, below the root
    const char* parent;  // the bone it hangs from
    float low, high;     // degrees about the bone's x, as the template's joint says
};

class RagdollRigTest : public testing_support::EngineTest {
protected:
    engine::GameObject& fallen(const std::string& name, engine::Vector3 kick) {
        auto& floor = engine::GameObject::create("Floor");
        floor.transform().setPosition({0, -0.5f, 0});
        floor.addComponent<engine::BoxCollider>().setSize({40, 1, 40});
        std::string error;
        auto made = content::loadTemplate(name, error);
        EXPECT_NE(made, nullptr) << error;
        engine::GameObject& o = engine::instantiate(*made);
        step(5);  // standing, animated
        // Limp as the game makes it: its own behaviours, animator and capsule stop, the bones'
        // boxes take over and their bodies fall.
        for (auto* b : o.getComponents<engine::Behaviour>()) b->setEnabled(false);
        o.getComponent<engine::Animator>()->setEnabled(false);
        for (auto* c : o.getComponents<engine::Collider>()) c->setEnabled(false);
        std::vector<engine::Transform*> open{&o.transform()};
        while (!open.empty()) {
            engine::Transform* t = open.back();
            open.pop_back();
            if (t != &o.transform())
                for (auto* c : t->gameObject().getComponents<engine::Collider>()) c->setEnabled(true);
            if (auto* body = t->gameObject().getComponent<engine::Rigidbody>(); body && t != &o.transform()) {
                body->setIsKinematic(false);
                // The shins and forearms take the blow, the way a car's bumper strikes.
                const std::string& bone = t->gameObject().name();
                if (bone.ends_with("LowerLeg") || bone.ends_with("LowerArm")) body->setVelocity(kick);
            }
            for (engine::Transform* c : t->children()) open.push_back(c);
        }
        return o;
    }
    /// The lower bone's turn about its own x relative to its parent, in degrees.
    static float bend(engine::GameObject& o, const Hinge& h) {
        engine::Transform* lower = o.transform().find(h.bone);
        engine::Transform* upper = o.transform().find(h.parent);
        engine::Quaternion q = upper->rotation().inverse() * lower->rotation();
        return std::remainder(2 * std::atan2(q.x, q.w) * 180 / kPi, 360.0f);
    }
};

TEST_F(RagdollRigTest, KneesAndElbowsBendOnlyTheWayTheyBendThroughAFall) {
    const Hinge knees[] = {{"Hips/LeftUpperLeg/LeftLowerLeg", "Hips/LeftUpperLeg", 0, 130},
                           {"Hips/RightUpperLeg/RightLowerLeg", "Hips/RightUpperLeg", 0, 130}};
    const Hinge elbows[] = {
        {"Hips/Spine/Chest/LeftUpperArm/LeftLowerArm", "Hips/Spine/Chest/LeftUpperArm", -140, 0},
        {"Hips/Spine/Chest/RightUpperArm/RightLowerArm", "Hips/Spine/Chest/RightUpperArm", -140, 0}};
    struct Case {
        const char* templateName;
        bool elbowsHinged;  // the crowd's forearms ride on the upper arms
        int bodies, joints;
        engine::Vector3 kick;
    };
    const Case cases[] = {
        {"enemy", true, 16, 15, {0, 0, 5}},  // shins kicked ahead: a knee would bend backwards
        {"enemy", true, 16, 15, {0, 0, -5}},
        {"pedestrian_a", false, 9, 8, {0, 0, 5}},
        {"pedestrian_a", false, 9, 8, {0, 0, -5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.templateName) + (c.kick.z > 0 ? ", kicked ahead" : ", kicked back"));
        for (engine::GameObject* root : world().roots()) root->destroy();
        step();
        engine::GameObject& o = fallen(c.templateName, c.kick);
        std::vector<Hinge> hinges(std::begin(knees), std::end(knees));
        if (c.elbowsHinged) hinges.insert(hinges.end(), std::begin(elbows), std::end(elbows));
        std::vector<float> least(hinges.size(), 0), most(hinges.size(), 0);
        for (int i = 0; i < 150; ++i) {  // three seconds: the fall and the settling
            fixedSteps(1);
            for (std::size_t k = 0; k < hinges.size(); ++k) {
                float b = bend(o, hinges[k]);
                least[k] = std::fmin(least[k], b);
                most[k] = std::fmax(most[k], b);
            }
        }
        EXPECT_EQ(world().subsystem<engine::PhysicsWorld>().simulatedJointCount(), c.joints);
        for (std::size_t k = 0; k < hinges.size(); ++k) {
            SCOPED_TRACE(hinges[k].bone);
            // A limit acts from the step that crosses it: a hard blow carries a limb past it for a
            // step or two (a ball joint's forearm swings a hundred degrees the wrong way) ...
            EXPECT_GE(least[k], hinges[k].low - 20);
            EXPECT_LE(most[k], hinges[k].high + 20);
            // ... and the body comes to lie with every hinge within its range.
            float rest = bend(o, hinges[k]);
            EXPECT_GE(rest, hinges[k].low - 3);
            EXPECT_LE(rest, hinges[k].high + 3);
        }
        EXPECT_LT(o.transform().find("Hips")->position().y, 0.5f) << "it fell";
        EXPECT_GT(o.transform().find("Hips")->position().y, 0.0f) << "onto the floor, not through it";
        int bodies = 0;
        std::vector<engine::Transform*> open{&o.transform()};
        while (!open.empty()) {
            engine::Transform* t = open.back();
            open.pop_back();
            bodies += t->gameObject().getComponent<engine::Rigidbody>() != nullptr;
            for (engine::Transform* ch : t->children()) open.push_back(ch);
        }
        EXPECT_EQ(bodies, c.bodies);
    }
}

}  // namespace

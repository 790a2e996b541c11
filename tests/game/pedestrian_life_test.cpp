// A city pedestrian's life on the deterministic clock: it walks its pavement
// loop, a car that drives into it knocks it down as a ragdoll, it is hidden
// 5 s later, comes back 10 s after that at the scene's return point and walks
// on from there.

#include <gtest/gtest.h>

#include "content/library.h"
#include "engine/anim/animator.h"
#include "engine/anim/humanoid_rig.h"
#include "engine/core/template.h"
#include "engine/physics/physics_world.h"
#include "engine/anim/humanoid_controller.h"
#include "engine/physics/capsule_collider.h"
#include "game/player_postion.h"
#include "game/rag_doll_and_character_kv.h"
#include "kits/traffic/pedestrian_walker.h"
#include "tests/kits/traffic/traffic_fixture.h"

namespace {

class PedestrianLifeTest : public traffic_testing::TrafficTest {
protected:
    struct Pedestrian {
        engine::GameObject* root;
        engine::Animator* anim;
        kits::traffic::PedestrianWalker* walk;
        engine::Rigidbody* hips;
    };

    /// A walker pacing to and fro across the lane x = 0 at z = 30,
    /// built as the city's pedestrian template: a raised trigger capsule (clear
    /// of the ground), kinematic bones with colliders, the ragdoll behaviour.
    Pedestrian pedestrian() {
        engine::World::Batch batch(world());
        auto& loop = world().createObject("Loop");
        std::vector<engine::Ref<engine::Transform>> path;
        for (engine::Vector3 p : {engine::Vector3{-1, 0, 30}, {1, 0, 30}}) {
            auto& point = world().createObject("Point", &loop.transform());
            point.transform().setPosition(p);
            path.emplace_back(&point.transform());
        }
        auto& o = world().createObject("Pedestrian");
        o.setLayer(kits::traffic::kPedestrianLayer);
        o.transform().setPosition({-1, 0, 30});
        Pedestrian p{&o, &o.addComponent<engine::Animator>(engine::HumanoidController::pedestrian()), nullptr, nullptr};
        auto& capsule = o.addComponent<engine::CapsuleCollider>();
        capsule.setIsTrigger(true);
        capsule.setRadius(0.3f);
        capsule.setHeight(1.6f);
        capsule.setCenter({0, 1.0f, 0});
        p.walk = &o.addComponent<kits::traffic::PedestrianWalker>();
        p.walk->path = path;
        for (float y : {0.95f, 1.4f}) {
            auto& bone = world().createObject(y < 1 ? "Hips" : "Chest", &o.transform());
            bone.transform().setLocalPosition({0, y, 0});
            bone.addComponent<engine::BoxCollider>().setSize({0.35f, 0.4f, 0.25f});
            auto& body = bone.addComponent<engine::Rigidbody>();
            body.setIsKinematic(true);
            body.setMass(8);
            if (!p.hips) p.hips = &body;
        }
        o.addComponent<RagDollAndCharacter_kv>();
        return p;
    }

    void returnPoint(engine::Vector3 at) {
        auto& o = world().createObject("ReturnPoints");
        auto& list = o.addComponent<PlayerPostion>();
        auto& point = world().createObject("Point 0", &o.transform());
        point.transform().setPosition(at);
        list.array.emplace_back(&point.transform());
    }
};

TEST_F(PedestrianLifeTest, WalksIsKnockedDownByACarAndComesBackAtTheReturnPoint) {
    returnPoint({20, 0, 50});
    Pedestrian p = pedestrian();
    Car c = car({0, 0, 0});
    step();
    p.anim->SetTrigger("isheat3");  // walking, whatever it drew as it started
    advance(1.2);
    EXPECT_TRUE(p.anim->enabled());
    EXPECT_GT(engine::Vector3::distance(p.root->transform().position(), {-1, 0, 30}), 0.5f) << "walking its loop";

    // The car rolls up the lane into the walker.
    double knockedAt = -1;
    for (int i = 0; i < 50 * 8 && knockedAt < 0; ++i) {
        c.move->Move(0.5f, 0, 0, 0);
        fixedSteps(1);
        if (!p.anim->enabled()) knockedAt = world().time();
    }
    ASSERT_GE(knockedAt, 0) << "the car never knocked the walker down";
    EXPECT_FALSE(p.hips->isKinematic()) << "a ragdoll";
    const engine::Vector3 lying = p.root->transform().position();
    advance(2);
    EXPECT_EQ(p.root->transform().position(), lying) << "a ragdoll does not walk";

    advance(5.1 - 2);
    EXPECT_FALSE(p.root->activeSelf()) << "hidden 5 s after the knock";
    EXPECT_TRUE(p.hips->isKinematic());
    advance(10);
    ASSERT_TRUE(p.root->activeSelf()) << "back 15 s after the knock";
    EXPECT_LT(engine::Vector3::distance(p.root->transform().position(), {20, 0, 50}), 0.3f) << "a few frames' walk away";
    EXPECT_TRUE(p.anim->enabled());
    advance(2);
    EXPECT_GT(engine::Vector3::distance(p.root->transform().position(), {20, 0, 50}), 2.0f)
        << "walking again, toward its loop";
}

TEST_F(PedestrianLifeTest, TheCitysPedestrianFallsInOnePieceAndComesBackWhole) {
    using engine::HumanoidBone;
    using engine::HumanoidRig;
    std::string error;
    auto made = content::loadTemplate("pedestrian_a", error);
    ASSERT_NE(made, nullptr) << error;
    engine::GameObject& o = engine::instantiate(*made);
    o.transform().setPosition({5, 0, 5});
    auto* kv = o.getComponent<RagDollAndCharacter_kv>();
    auto& physics = world().subsystem<engine::PhysicsWorld>();
    advance(1.2);
    EXPECT_EQ(physics.simulatedJointCount(), 0) << "walking: the joints stay out";

    kv->OnTriggerEnter(*o.getComponent<engine::CapsuleCollider>());
    advance(3);
    // The crowd's lighter rig: nine bodies, eight joints; the spine, forearms, hands and feet ride along.
    EXPECT_EQ(physics.simulatedJointCount(), 8);
    // The crowd's rig: eleven bones, the chest hanging from the hips.
    for (std::size_t i = 1; i < HumanoidRig::kBoneCount; ++i) {
        const auto& bone = HumanoidRig::info(HumanoidBone(i));
        engine::Transform* self = o.transform().find(HumanoidRig::crowdPath(HumanoidBone(i)));
        if (!HumanoidRig::inCrowdRig(HumanoidBone(i))) {
            EXPECT_EQ(o.transform().find(HumanoidRig::path(HumanoidBone(i))), nullptr) << bone.name;
            continue;
        }
        engine::Transform* parent = self ? self->parent() : nullptr;
        ASSERT_TRUE(self && parent) << bone.name;
        EXPECT_LE(engine::Vector3::distance(self->position(), parent->position()),
                  HumanoidRig::crowdRestPosition(HumanoidBone(i)).magnitude() + 0.02f)
            << bone.name;
    }
    EXPECT_LT(o.transform().find("Hips")->position().y, 0.5f) << "lying on the ground";

    advance(2.1);
    EXPECT_FALSE(o.activeSelf());
    EXPECT_EQ(physics.simulatedJointCount(), 0);
    advance(10);
    ASSERT_TRUE(o.activeSelf());
    EXPECT_EQ(physics.simulatedJointCount(), 0) << "animated again";
    for (std::size_t i = 0; i < HumanoidRig::kBoneCount; ++i) {
        if (!HumanoidRig::inCrowdRig(HumanoidBone(i))) continue;
        engine::Transform* self = o.transform().find(HumanoidRig::crowdPath(HumanoidBone(i)));
        ASSERT_NE(self, nullptr) << HumanoidRig::info(HumanoidBone(i)).name;
        // At the rest pose, give or take what the walk moves (the hips bob, the chest leans with the spine).
        EXPECT_LT(engine::Vector3::distance(self->localPosition(), HumanoidRig::crowdRestPosition(HumanoidBone(i))), 0.05f)
            << HumanoidRig::info(HumanoidBone(i)).name;
    }
}

}  // namespace

#pragma once
// A small street on the deterministic clock: the mission manager with its
// three materials and a crowd of fast-walkers, and builders for enemies, cars,
// props and hazard volumes. Objects start far from the hazards and are moved
// in by hand, so every contact begins at a known fixed step.

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/anim/humanoid_controller.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/physics/capsule_collider.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "game/enemy_controller.h"
#include "game/m_game_manager.h"
#include "kits/shooter/enemy_ai.h"
#include "kits/shooter/health.h"
#include "kits/traffic/car_controller.h"
#include "tests/engine/physics/physics_fixture.h"

namespace hazard_test {

/// Far from every hazard the cases build.
inline const engine::Vector3 kAway{200, 0, 200};

class HazardFixture : public physics_testing::PhysicsTest {
protected:
    HazardFixture() { street(); }

    /// Back to an empty street and a fresh process, for the next case of a table.
    void fresh() {
        for (engine::GameObject* root : world().roots()) root->destroy();
        step();
        testing_support::resetProcessState();
        log.clear();
        street();
    }

    void street() {
        auto& o = engine::GameObject::create("GameManager");
        manager = &o.addComponent<M_GameManager>();
        manager->fireMaterial = fire;
        manager->IceMaterial = ice;
        manager->BlackholeMaterial = blackhole;
        for (int i = 0; i < 2; ++i) {
            auto& walker = engine::GameObject::create("Walker " + std::to_string(i));
            // Disabled, they keep their triggers, so a case sees what was fired.
            auto& animator = walker.addComponent<engine::Animator>(engine::HumanoidController::pedestrian());
            animator.setEnabled(false);
            manager->fastwalk.emplace_back(&animator);
        }
    }

    std::shared_ptr<const engine::Material> fire = std::make_shared<engine::Material>("Fire");
    std::shared_ptr<const engine::Material> ice = std::make_shared<engine::Material>("Ice");
    std::shared_ptr<const engine::Material> blackhole = std::make_shared<engine::Material>("Blackhole");
    std::shared_ptr<const engine::Material> paint = std::make_shared<engine::Material>("Paint");
    M_GameManager* manager = nullptr;

    /// An enemy of the shooter kit with the game's controller, an animator,
    /// an agent, a capsule and its skinned mesh on the child "Mesh".
    engine::GameObject& enemy(const std::string& name, engine::Vector3 at = kAway) {
        auto& o = engine::GameObject::create(name);
        o.setTag("Enemy");
        o.transform().setPosition(at);
        o.addComponent<kits::shooter::Health>().maxHealth = 50;
        o.addComponent<kits::shooter::EnemyAI>();
        auto& controller = o.addComponent<EnemyController>();
        o.addComponent<engine::Animator>();
        o.addComponent<engine::NavMeshAgent>();
        o.addComponent<engine::CapsuleCollider>();
        auto& mesh = engine::GameObject::create("Mesh", &o.transform());
        mesh.addComponent<engine::SkinnedMeshRenderer>().setSharedMaterial(paint);
        controller.enemyMaterialObject = &mesh;
        return o;
    }
    engine::Material const* skinOf(engine::GameObject& e) {
        return e.getComponent<EnemyController>()->enemyMaterialObject->getComponent<engine::SkinnedMeshRenderer>()
            ->sharedMaterial()
            .get();
    }

    /// A car root with the traffic kit's controller, its body renderer on
    /// "Body" and its "Car" collider on the child "Collider".
    engine::GameObject& car(const std::string& name, engine::Vector3 at = kAway) {
        auto& root = engine::GameObject::create(name);
        root.transform().setPosition(at);
        auto& controller = root.addComponent<kits::traffic::CarController>();
        auto& body = engine::GameObject::create("Body", &root.transform());
        controller.carbody = &body.addComponent<engine::MeshRenderer>();
        controller.carbody->setSharedMaterial(paint);
        auto& collider = engine::GameObject::create("Collider", &root.transform());
        collider.setTag("Car");
        collider.addComponent<engine::BoxCollider>();
        return root;
    }
    kits::traffic::CarController& controllerOf(engine::GameObject& car) {
        return *car.getComponent<kits::traffic::CarController>();
    }
    engine::Material const* bodyOf(engine::GameObject& car) {
        return controllerOf(car).carbody->sharedMaterial().get();
    }

    /// A "Props" box with a mesh renderer.
    engine::GameObject& prop(const std::string& name, engine::Vector3 at = kAway) {
        auto& o = box(name, at, {1, 1, 1});
        o.setTag("Props");
        o.addComponent<engine::MeshRenderer>().setSharedMaterial(paint);
        return o;
    }
    engine::Material const* meshOf(engine::GameObject& o) {
        return o.getComponent<engine::MeshRenderer>()->sharedMaterial().get();
    }

    /// A trigger volume (a solid box when not `trigger`) at `at` carrying H, with its whirl centre (when
    /// H has one) on the child "Centre" at the volume's middle.
    template <class H>
    H& hazard(const std::string& name, engine::Vector3 at = {0, 0, 0}, float size = 4, bool trigger = true) {
        auto& o = box(name, at, {size, size, size}, trigger);
        H& h = o.addComponent<H>();
        if constexpr (requires { h.centerObject; }) h.centerObject = &engine::GameObject::create("Centre", &o.transform());
        return h;
    }

    /// Puts an object at `at` and runs the fixed step that sees the contact.
    void moveTo(engine::GameObject& o, engine::Vector3 at) {
        o.transform().setPosition(at);
        fixedSteps(1);
    }
};

}  // namespace hazard_test

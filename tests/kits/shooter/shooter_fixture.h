#pragma once
// A small arena on the deterministic clock: a floor, walls, and the kit's own
// templates (hero, enemy, display) placed in it.

#include <string>

#include "content/library.h"
#include "engine/core/game_object.h"
#include "engine/core/template.h"
#include "engine/physics/box_collider.h"
#include "kits/input/axes.h"
#include "kits/shooter/enemy_ai.h"
#include "kits/shooter/health.h"
#include "kits/shooter/hero_motor.h"
#include "kits/shooter/listeners.h"
#include "kits/shooter/weapon.h"
#include "kits/shooter/weapon_holder.h"
#include "tests/support/engine_test.h"

namespace shooter_testing {

class ShooterTest : public testing_support::EngineTest {
protected:
    /// A static box whose top face is at y = 0.
    engine::GameObject& floor(float size = 80) {
        auto& o = engine::GameObject::create("Floor");
        o.transform().setPosition({0, -0.5f, 0});
        o.addComponent<engine::BoxCollider>().setSize({size, 1, size});
        return o;
    }
    /// A wall standing on the floor, `size` wide, deep and high.
    engine::GameObject& wall(engine::Vector3 centre, engine::Vector3 size, std::string name = "Wall") {
        auto& o = engine::GameObject::create(std::move(name));
        o.transform().setPosition({centre.x, size.y / 2, centre.z});
        o.addComponent<engine::BoxCollider>().setSize(size);
        return o;
    }
    engine::GameObject& place(const std::string& templateName, engine::Vector3 at, float yaw = 0) {
        std::string error;
        auto made = content::loadTemplate(templateName, error);
        EXPECT_NE(made, nullptr) << error;
        engine::GameObject& o = engine::instantiate(*made);
        o.transform().setPosition(at);
        o.transform().setRotation(engine::Quaternion::euler({0, yaw, 0}));
        return o;
    }
    engine::GameObject& hero(engine::Vector3 at = {}, float yaw = 0) { return place("hero", at, yaw); }
    engine::GameObject& enemy(engine::Vector3 at, float yaw = 180) { return place("enemy", at, yaw); }

    static kits::shooter::Health& health(engine::GameObject& o) { return *o.getComponent<kits::shooter::Health>(); }
    static kits::shooter::EnemyAI& ai(engine::GameObject& o) { return *o.getComponent<kits::shooter::EnemyAI>(); }
    static kits::shooter::WeaponHolder& guns(engine::GameObject& o) {
        return *o.getComponent<kits::shooter::WeaponHolder>();
    }
    /// Frames of 1/60 s for `seconds` of game time.
    void run(double seconds) { advance(seconds); }
};

/// Counts the defeats it is told of.
class DefeatCounter : public engine::Behaviour, public kits::shooter::DefeatListener {
public:
    void onDefeated(kits::shooter::EnemyAI&) override { ++defeats; }
    int defeats = 0;
};

}  // namespace shooter_testing

/*
 * Checks what the shooter kit registers and what its three templates contain once instantiated.
 * Classes and their fields are looked up by name in the global PropertyRegistry, meshes, materials
 * and animator controllers in the global AssetTable. The template tests place a hero, an enemy or
 * a display, run a frame so that the components are started, and then look for children by path
 * and for components by type. Names and paths are spelled out here because content and other tests
 * rely on them, so renaming one in a template has to be matched here.
 */
#include "kits/shooter/shooter_kit.h"

#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/core/asset_table.h"
#include "engine/core/property_registry.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/ui/text.h"
#include "kits/shooter/shooter_hud.h"
#include "kits/shooter/virtual_joystick.h"
#include "tests/kits/shooter/shooter_fixture.h"

namespace shooter_testing {
namespace {

class ShooterKitTest : public ShooterTest {};

TEST_F(ShooterKitTest, RegistersItsClassesAndAssets) {
    // The call is made again further down, so registration must stand being repeated in one
    // process.
    kits::shooter::registerShooterKit();
    auto& registry = engine::PropertyRegistry::global();
    for (const char* cls : {"Health", "HeroMotor", "EnemyAI", "Weapon", "WeaponHolder", "ShooterHUD", "VirtualJoystick",
                            "AutoplayBot"}) {
        const engine::ClassInfo* info = registry.findClass(cls);
        ASSERT_NE(info, nullptr) << cls;
        // Without a factory the class would be known but could not be created from its name.
        EXPECT_TRUE(info->factory) << cls << " is made by name";
    }
    auto& assets = engine::AssetTable::global();
    for (const char* name : {"HumanoidStandard", "HumanoidCasting", "HumanoidPedestrian"})
        EXPECT_NE(assets.find<engine::AnimatorController>(name), nullptr) << name;
    for (const char* name : {"Box", "Sphere", "Capsule", "Cylinder", "Plane"})
        EXPECT_NE(assets.find<engine::Mesh>(name), nullptr) << name;
    for (const char* name : {"HeroMaterial", "EnemyMaterial"}) EXPECT_NE(assets.find<engine::Material>(name), nullptr);
    // Registration must look at the table itself and not merely remember that it ran once;
    // otherwise the assets would stay lost after a clear.
    assets.clear();
    kits::shooter::registerShooterKit();
    EXPECT_NE(assets.find<engine::Mesh>("Box"), nullptr) << "a cleared table gets them back";
}

TEST_F(ShooterKitTest, TheHeroTemplateHoldsTheRigTheMotorAndItsAnchorPoints) {
    auto& h = hero();
    step();
    EXPECT_EQ(h.name(), "FullPlayer");
    // Slashes step down through children, so the first path also fixes the order of the bones from
    // the hips to the head.
    for (const char* path : {"Hips/Spine/Chest/Head", "PlayerFrontPosition", "ShooterPoint", "RingPosition"})
        EXPECT_NE(h.transform().find(path), nullptr) << path;
    EXPECT_NE(h.getComponent<engine::CharacterController>(), nullptr);
    EXPECT_NE(h.getComponent<kits::shooter::HeroMotor>(), nullptr);
    auto* animator = h.getComponent<engine::Animator>();
    ASSERT_NE(animator, nullptr);
    EXPECT_EQ(animator->runtimeAnimatorController(),
              engine::AssetTable::global().find<engine::AnimatorController>("HumanoidStandard"));
    auto& holder = guns(h);
    ASSERT_EQ(holder.weapons.size(), 2u);
    // The order matters to callers that choose by index: selectWeapon(0) takes the pistol.
    EXPECT_EQ(holder.weapons[0]->weaponName, "Pistol");
    EXPECT_EQ(holder.weapons[1]->weaponName, "Rifle");
    // The marker must be the template's own child, not a separate object. The power button tests
    // hide it to stand for a hero without a mission.
    EXPECT_EQ(h.getComponent<kits::shooter::HeroMotor>()->aimMarker.get(), h.transform().find("ShooterPoint"));
    EXPECT_FLOAT_EQ(health(h).current(), 100);
}

TEST_F(ShooterKitTest, TheEnemyTemplateIsATaggedSoldierWithRagdollBones) {
    auto& e = enemy({0, 0, 0});
    step();
    EXPECT_EQ(e.name(), "EnemyAI");
    EXPECT_EQ(e.tag(), "Enemy");
    // The casts give the list one element type; a braced list of different pointer types would not
    // compile.
    for (auto* c : {static_cast<engine::Component*>(e.getComponent<engine::CapsuleCollider>()),
                    static_cast<engine::Component*>(e.getComponent<engine::NavMeshAgent>()),
                    static_cast<engine::Component*>(e.getComponent<engine::Animator>()),
                    static_cast<engine::Component*>(e.getComponent<kits::shooter::EnemyAI>()),
                    static_cast<engine::Component*>(e.getComponent<kits::shooter::Health>())})
        EXPECT_NE(c, nullptr);
    auto* body = e.transform().find("Body");
    ASSERT_NE(body, nullptr);
    auto* skin = body->gameObject().getComponent<engine::SkinnedMeshRenderer>();
    ASSERT_NE(skin, nullptr);
    // The skin's bone count has to agree with the rig, because mesh vertices refer to bones by
    // index.
    EXPECT_EQ(skin->bones.size(), 16u);
    EXPECT_EQ(skin->sharedMaterial(), engine::AssetTable::global().find<engine::Material>("enemy"))
        << "the soldier's own look from models/enemy.glb";
    EXPECT_EQ(skin->sharedMesh, engine::AssetTable::global().find<engine::Mesh>("enemy"));
    for (const char* bone : {"Hips", "Hips/Spine/Chest", "Hips/Spine/Chest/Head", "Hips/LeftUpperLeg"}) {
        auto* rb = e.transform().find(bone)->gameObject().getComponent<engine::Rigidbody>();
        ASSERT_NE(rb, nullptr) << bone;
        // Kinematic bodies ignore forces and gravity, so a living enemy keeps the pose its
        // animation gives it and does not collapse.
        EXPECT_TRUE(rb->isKinematic()) << bone;
    }
}

TEST_F(ShooterKitTest, TheDisplayTemplateWiresItsLabelsAndJoystick) {
    hero();
    auto& hud = place("hud", {});
    step();
    auto* display = hud.getComponent<kits::shooter::ShooterHUD>();
    ASSERT_NE(display, nullptr);
    // Only the first entry is spelled as a pair: it fixes the type of the list, and the plain
    // braces after it convert to that type. The child name becomes a const char*, so names of
    // different lengths fit.
    for (auto [label, child] : {std::pair{&display->healthLabel, "Health"}, {&display->ammoLabel, "Ammo"},
                                {&display->killsLabel, "Kills"}, {&display->messageLabel, "Message"}})
        EXPECT_EQ(label->get(), hud.transform().find(child)->gameObject().getComponent<engine::Text>()) << child;
    EXPECT_NE(hud.transform().find("Joystick")->gameObject().getComponent<kits::shooter::VirtualJoystick>(), nullptr);
}

TEST_F(ShooterKitTest, FieldsAreReachedByName) {
    auto& e = enemy({0, 0, 0});
    step();
    auto& registry = engine::PropertyRegistry::global();
    engine::Value v;
    std::string error;
    ASSERT_TRUE(registry.get(ai(e), "deathMode", v, error)) << error;
    // An enum field reads back as the name of its value, and setText() below takes the same kind
    // of name.
    EXPECT_EQ(engine::formatValue(v), "AnimationWithRagdoll");
    ASSERT_TRUE(registry.setText(ai(e), "deathMode", "Ragdoll", error)) << error;
    EXPECT_EQ(ai(e).deathMode, kits::shooter::EnemyAI::DeathMode::Ragdoll);
    // The enemy starts with 60, so 15 damage leaves the 45 read below.
    health(e).takeDamage(15);
    ASSERT_TRUE(registry.get(health(e), "currentHealth", v, error)) << error;
    EXPECT_EQ(engine::formatValue(v), "45");
    // Health changes through damage, refill and revive; a write by name must fail and say why.
    EXPECT_FALSE(registry.setText(health(e), "currentHealth", "10", error));
    EXPECT_EQ(error, "Health.currentHealth is read-only");
    // A static field belongs to no object, so it is asked for by class name, and no bot has to be
    // created here.
    ASSERT_TRUE(registry.getStatic("AutoplayBot", "autoplay", v, error)) << error;
    EXPECT_EQ(engine::formatValue(v), "false");
}

}  // namespace
}  // namespace shooter_testing

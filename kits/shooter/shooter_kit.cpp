/*
 * Fills the global property registry with the kit's behaviours and the global asset table with its
 * animator controllers, meshes and materials, so that content can refer to both by name. A static
 * initialiser calls registerShooterKit at start-up, and calling it again is allowed: the classes
 * go in on the first call only, while each asset is looked up every time and added when it is
 * missing. Members that content may set are bound directly or through a working setter; those that
 * only report state get a setter that refuses.
 */
#include "kits/shooter/shooter_kit.h"

#include <memory>
#include <optional>
#include <string>

#include "engine/anim/animator_controller.h"
#include "engine/anim/humanoid_controller.h"
#include "engine/core/asset_table.h"
#include "engine/core/property_registry.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_simplify.h"
#include "engine/render/primitive_meshes.h"
#include "kits/shooter/autoplay_bot.h"
#include "kits/shooter/enemy_ai.h"
#include "kits/shooter/fire_button.h"
#include "kits/shooter/health.h"
#include "kits/shooter/hero_motor.h"
#include "kits/shooter/patrol_route.h"
#include "kits/shooter/power_button.h"
#include "kits/shooter/shooter_hud.h"
#include "kits/shooter/combat_feedback.h"
#include "kits/shooter/shot_effects.h"
#include "kits/shooter/third_person_camera.h"
#include "kits/shooter/virtual_joystick.h"
#include "kits/shooter/weapon.h"
#include "kits/shooter/weapon_holder.h"

namespace kits::shooter {

namespace {

// Runs once, from registerShooterKit. The strings are the names that scene files and scripts use,
// so changing one breaks content although the code still compiles; renaming the C++ member behind
// it does not.
void registerClasses() {
    // ShotEffects, ShortLived and Tracer are described beside their own code, and so reach the
    // registry through this call rather than through the list below.
    registerShotEffects();
    registerCombatFeedback();
    registerPatrolRoute();
    auto& r = engine::PropertyRegistry::global();
    using engine::FieldType;
    using engine::ValueKind;
    // Makes the setter for a read-only property: it touches neither the object nor the value,
    // fills in the error and returns false. The generic first parameter lets the same maker serve
    // Health, Weapon and the other classes alike.
    const auto rejects = [](const char* field) {
        return [field](auto&, const engine::Value&, std::string& error) {
            (void)field;
            error = "is read-only";
            return false;
        };
    };
    // Type descriptions for the custom properties, which have only a getter and a setter function
    // and so must state their type; the plain fields below are given just a member pointer.
    const FieldType floatType = engine::scalarType(ValueKind::Float);
    const FieldType boolType = engine::scalarType(ValueKind::Bool);
    const FieldType intType = engine::scalarType(ValueKind::Int);

    // The current health and the dead flag are read through Health's own methods and cannot be
    // written here, so content cannot change them behind its back. The float is widened to double
    // before it goes into a Value, as with the other float getters below.
    r.add<Health>("Health", "Behaviour")
        .field("maxHealth", &Health::maxHealth)
        .field("fillOnStart", &Health::fillOnStart)
        .field("hurtSound", &Health::hurtSound)
        .field("deathSound", &Health::deathSound)
        .custom("currentHealth", floatType, [](const Health& h) { return engine::Value(double(h.current())); },
                rejects("currentHealth"))
        .custom("isDead", boolType, [](const Health& h) { return engine::Value(h.isDead()); }, rejects("isDead"));

    // `instance` is static, so it is registered for the class and not for one object. The display
    // and the power buttons find the hero through the same static.
    r.add<HeroMotor>("HeroMotor", "Behaviour")
        .field("walkSpeed", &HeroMotor::walkSpeed)
        .field("runSpeed", &HeroMotor::runSpeed)
        .field("jumpSpeed", &HeroMotor::jumpSpeed)
        .field("gravity", &HeroMotor::gravity)
        .field("maxStamina", &HeroMotor::maxStamina)
        .field("staminaDrain", &HeroMotor::staminaDrain)
        .field("staminaRegen", &HeroMotor::staminaRegen)
        .field("turnSpeed", &HeroMotor::turnSpeed)
        .field("cameraTransform", &HeroMotor::cameraTransform)
        .field("aimMarker", &HeroMotor::aimMarker)
        .custom("stamina", floatType, [](const HeroMotor& m) { return engine::Value(double(m.stamina())); },
                rejects("stamina"))
        .custom("isGrounded", boolType, [](const HeroMotor& m) { return engine::Value(m.grounded()); },
                rejects("isGrounded"))
        .staticField("instance", HeroMotor::instance);

    // Only names are passed, so a name's place in the list is what ties it to an enumerator. The
    // order here has to follow the enum's: counted from 0, "Ragdoll" is 2.
    const FieldType deathModes = engine::enumType({"Animation", "AnimationWithRagdoll", "Ragdoll"});
    // The same holds for the states: "Idle" is 0 and "Dead" is 4, so a state added in the middle
    // of the enum has to be added at the same place here.
    const FieldType states = engine::enumType({"Idle", "Patrol", "Chase", "Attack", "Dead"});
    // The state getter copies `states` into its closure, because the closure is still called after
    // this function has returned and its locals are gone. `defeats` is one total for all enemies,
    // the one the display subtracts its starting value from.
    r.add<EnemyAI>("EnemyAI", "Behaviour")
        .field("deathMode", &EnemyAI::deathMode, deathModes)
        .field("removeComponentsAfterDeath", &EnemyAI::removeComponentsAfterDeath)
        .field("deathAnimationSeconds", &EnemyAI::deathAnimationSeconds)
        .field("noticeRange", &EnemyAI::noticeRange)
        .field("attackRange", &EnemyAI::attackRange)
        .field("attackRate", &EnemyAI::attackRate)
        .field("hitChance", &EnemyAI::hitChance)
        .field("attackDamage", &EnemyAI::attackDamage)
        .field("patrolSpeed", &EnemyAI::patrolSpeed)
        .field("chaseSpeed", &EnemyAI::chaseSpeed)
        .field("eyeHeight", &EnemyAI::eyeHeight)
        .field("sightInterval", &EnemyAI::sightInterval)
        .field("patrolPoints", &EnemyAI::patrolPoints)
        .field("patrolPause", &EnemyAI::patrolPause)
        .field("alertRadius", &EnemyAI::alertRadius)
        .field("viewAngle", &EnemyAI::viewAngle)
        .field("hearingRange", &EnemyAI::hearingRange)
        .custom("alerted", boolType, [](const EnemyAI& e) { return engine::Value(e.alerted()); }, rejects("alerted"))
        .custom("state", states, [states](const EnemyAI& e) { return engine::detail::toValue(states, e.state()); },
                rejects("state"))
        .custom("deathStepDone", boolType, [](const EnemyAI& e) { return engine::Value(e.deathStepDone()); },
                rejects("deathStepDone"))
        .staticField("defeats", EnemyAI::defeats);

    const FieldType presets = engine::enumType({"Custom", "Pistol", "Rifle"});
    // The preset is bound through its getter and setter, so a write from content runs
    // Weapon::setPreset instead of just storing the enumerator. `ammo` and `reserveAmmo` are plain
    // fields, and a negative reserve is what the display takes as unlimited.
    r.add<Weapon>("Weapon", "Behaviour")
        .property("preset", &Weapon::preset, &Weapon::setPreset, presets)
        .field("weaponName", &Weapon::weaponName)
        .field("shotSound", &Weapon::shotSound)
        .field("reloadSound", &Weapon::reloadSound)
        .field("emptySound", &Weapon::emptySound)
        .field("damage", &Weapon::damage)
        .field("fireRate", &Weapon::fireRate)
        .field("magazineSize", &Weapon::magazineSize)
        .field("reloadTime", &Weapon::reloadTime)
        .field("range", &Weapon::range)
        .field("reserveAmmo", &Weapon::reserveAmmo)
        .field("ammo", &Weapon::ammo)
        .field("model", &Weapon::model)
        .field("muzzleFlash", &Weapon::muzzleFlash)
        .custom("reloading", boolType, [](const Weapon& w) { return engine::Value(w.reloading()); },
                rejects("reloading"));

    // The hit count is cast to a 64-bit integer, the form in which the integer properties here go
    // into a Value. It is a result of shooting, so content can read it but not set it.
    r.add<WeaponHolder>("WeaponHolder", "Behaviour")
        .field("weapons", &WeaponHolder::weapons)
        .field("selected", &WeaponHolder::selected)
        .field("aimPoint", &WeaponHolder::aimPoint)
        .field("chestHeight", &WeaponHolder::chestHeight)
        .custom("hits", intType, [](const WeaponHolder& h) { return engine::Value(std::int64_t(h.hits())); },
                rejects("hits"));

    // The references may be left unset in content: ShooterHUD::Start looks up just the ones that
    // are empty, so whatever is set here wins. `kills` has no member behind it; each read works
    // out the difference between two counters.
    r.add<ShooterHUD>("ShooterHUD", "Behaviour")
        .field("heroHealth", &ShooterHUD::heroHealth)
        .field("heroWeapons", &ShooterHUD::heroWeapons)
        .field("healthLabel", &ShooterHUD::healthLabel)
        .field("ammoLabel", &ShooterHUD::ammoLabel)
        .field("killsLabel", &ShooterHUD::killsLabel)
        .field("messageLabel", &ShooterHUD::messageLabel)
        .custom("message", engine::scalarType(ValueKind::Text),
                [](const ShooterHUD& h) { return engine::Value(h.message()); }, rejects("message"))
        .custom("kills", intType, [](const ShooterHUD& h) { return engine::Value(std::int64_t(h.kills())); },
                rejects("kills"));

    // Yaw and pitch can be written, so content can choose where the camera first looks, while the
    // aim point is a result that can only be read.
    r.add<ThirdPersonCamera>("ThirdPersonCamera", "Behaviour")
        .field("target", &ThirdPersonCamera::target)
        .field("distance", &ThirdPersonCamera::distance)
        .field("height", &ThirdPersonCamera::height)
        .field("pitch", &ThirdPersonCamera::pitch)
        .field("minPitch", &ThirdPersonCamera::minPitch)
        .field("maxPitch", &ThirdPersonCamera::maxPitch)
        .field("yaw", &ThirdPersonCamera::yaw)
        .field("damping", &ThirdPersonCamera::damping)
        .field("collisionRadius", &ThirdPersonCamera::collisionRadius)
        .field("aimRange", &ThirdPersonCamera::aimRange)
        .field("snapDistance", &ThirdPersonCamera::snapDistance)
        .field("shoulder", &ThirdPersonCamera::shoulder)
        .custom("aimPoint", engine::scalarType(ValueKind::Vector3),
                [](const ThirdPersonCamera& c) { return engine::Value(c.aimPoint()); }, rejects("aimPoint"));

    r.add<VirtualJoystick>("VirtualJoystick", "Behaviour")
        .field("radius", &VirtualJoystick::radius)
        .field("deadZone", &VirtualJoystick::deadZone)
        .custom("value", engine::scalarType(ValueKind::Vector2),
                [](const VirtualJoystick& j) { return engine::Value(j.value()); }, rejects("value"));

    // Nothing on this button can be set from content; the entry makes the class known by name and
    // lets its held state be read.
    r.add<FireButton>("FireButton", "Behaviour")
        .custom("held", engine::scalarType(ValueKind::Bool),
                [](const FireButton& f) { return engine::Value(f.held()); }, rejects("held"));

    // Keys by name ("1", "T", "space"), as the scene files write them.
    r.add<PowerButton>("PowerButton", "Behaviour")
        .field("powerName", &PowerButton::powerName)
        .custom(
            "key", engine::scalarType(ValueKind::Text),
            [](const PowerButton& p) { return engine::Value(engine::keyName(p.key)); },
            [](PowerButton& p, const engine::Value& v, std::string& error) {
                // Null when the value is not text, which the two error messages below tell apart.
                const std::string* name = v.as<std::string>();
                // Empty in both failing cases, for a value that is not text and for a text that
                // names no key, so one test covers them.
                std::optional<engine::KeyCode> parsed = name ? engine::parseKey(*name) : std::nullopt;
                // A refused value leaves the key as it was. The number 1 gives "a key is given by
                // name", while the text "1" is a name and is parsed.
                if (!parsed) {
                    error = name ? "unknown key \"" + *name + "\"" : "a key is given by name";
                    return false;
                }
                p.key = *parsed;
                return true;
            })
        .field("cooldown", &PowerButton::cooldown)
        .field("fill", &PowerButton::fill)
        .custom("remaining", floatType, [](const PowerButton& p) { return engine::Value(double(p.remaining())); },
                rejects("remaining"))
        .custom("ready", boolType, [](const PowerButton& p) { return engine::Value(p.ready()); }, rejects("ready"));

    // `autoplay` is static and so one switch shared by every bot, whereas the ranges and intervals
    // belong to each bot.
    r.add<AutoplayBot>("AutoplayBot", "Behaviour")
        .field("engageRange", &AutoplayBot::engageRange)
        .field("lookInterval", &AutoplayBot::lookInterval)
        .field("coverAfterDamage", &AutoplayBot::coverAfterDamage)
        .field("coverSeconds", &AutoplayBot::coverSeconds)
        .field("coverSearchRadius", &AutoplayBot::coverSearchRadius)
        .field("repathInterval", &AutoplayBot::repathInterval)
        .field("powerRange", &AutoplayBot::powerRange)
        .field("powerInterval", &AutoplayBot::powerInterval)
        .staticField("autoplay", AutoplayBot::autoplay);
}

// Adds what is missing and leaves what is there: a name already taken, by another kit or by an
// earlier call, keeps its asset. That makes the function harmless to repeat.
void registerAssets() {
    auto& assets = engine::AssetTable::global();
    // The controllers are built only when their name is missing, and no copy is kept here. After
    // the table is cleared a new controller is made, unlike the meshes and materials below, which
    // come back as the same objects.
    if (!assets.find<engine::AnimatorController>("HumanoidStandard"))
        assets.add("HumanoidStandard", engine::HumanoidController::standard());
    if (!assets.find<engine::AnimatorController>("HumanoidCasting"))
        assets.add("HumanoidCasting", engine::HumanoidController::casting());
    if (!assets.find<engine::AnimatorController>("HumanoidPedestrian"))
        assets.add("HumanoidPedestrian", engine::HumanoidController::pedestrian());
    if (!assets.find<engine::AnimatorController>("HumanoidCrowd"))
        assets.add("HumanoidCrowd", engine::HumanoidController::crowd());
    // Built once: the shapes are immutable and shared by every renderer.
    static const std::shared_ptr<const engine::Mesh> box = engine::primitives::box();
    // The city registers the same sphere first; either way a lamp in the haze draws from a coarse copy.
    static const std::shared_ptr<const engine::Mesh> sphere = engine::withCoarseCopy(engine::primitives::sphere());
    // These statics are built on the first call even if the table already has the name, and they
    // hold their own reference, so clearing the table does not free the shape.
    static const std::shared_ptr<const engine::Mesh> capsule = engine::primitives::capsule();
    static const std::shared_ptr<const engine::Mesh> cylinder = engine::primitives::cylinder();
    static const std::shared_ptr<const engine::Mesh> plane = engine::primitives::plane();
    // Looked up by type as well as by name, and added as the shared pointer itself: after a clear,
    // new renderers get the very mesh that older ones still hold.
    if (!assets.find<engine::Mesh>("Box")) assets.add("Box", box);
    if (!assets.find<engine::Mesh>("Sphere")) assets.add("Sphere", sphere);
    if (!assets.find<engine::Mesh>("Capsule")) assets.add("Capsule", capsule);
    if (!assets.find<engine::Mesh>("Cylinder")) assets.add("Cylinder", cylinder);
    if (!assets.find<engine::Mesh>("Plane")) assets.add("Plane", plane);
    // Kept for the life of the program like the meshes. The name given to the material repeats its
    // key in the table, so the two have to be changed together.
    static const auto hero =
        std::make_shared<const engine::Material>("HeroMaterial", engine::Color{0.2f, 0.45f, 0.85f, 1});
    static const auto enemy =
        std::make_shared<const engine::Material>("EnemyMaterial", engine::Color{0.75f, 0.2f, 0.15f, 1});
    if (!assets.find<engine::Material>("HeroMaterial")) assets.add("HeroMaterial", hero);
    if (!assets.find<engine::Material>("EnemyMaterial")) assets.add("EnemyMaterial", enemy);
}

}  // namespace

void registerShooterKit() {
    // A function-local static is initialised once, on the first call, so the comma expression runs
    // registerClasses a single time and then yields true. It also works while other globals are
    // still being set up, which the start-up call below needs.
    static const bool classes = (registerClasses(), true);
    (void)classes;
    // Outside the static on purpose: this has to run on every call to put cleared assets back.
    registerAssets();
}

namespace {
// Scripts name the kit's classes before any content loads (they are checked as
// they are parsed), so the classes are known from start-up on.
[[maybe_unused]] const bool kRegisteredAtStart = (registerShooterKit(), true);
}  // namespace

}  // namespace kits::shooter

/*
 * Carries the contact rules shared by the hazards built on it. Events are sorted by name and tag
 * into catchEnemy, carRule and propRule, and m_rules decides whether cars and props are painted or
 * whirled; enemies are treated alike under both. Painting takes its material from the mission
 * manager, while whirling attaches a RotateAround. Catching an enemy also schedules the switching
 * off of the hazard's own box collider.
 */
#include "game/hazard_trigger.h"

#include "engine/audio/sound.h"

#include <string>

#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/core/property_registry.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "game/enemy_controller.h"
#include "game/m_game_manager.h"
#include "game/rotate_around.h"
#include "kits/shooter/enemy_ai.h"
#include "kits/traffic/car_controller.h"

namespace {

// Scene content is trusted; a broken object gets an error line, never a crash.
void missing(const engine::GameObject& o, const char* what) {
    engine::Log::error("hazard: " + engine::objectPath(o) + " has no " + what);
}

// The touched part is expected directly below the car's root, so only its immediate parent is
// searched for the controller. Null means the reason has been logged.
kits::traffic::CarController* carOf(engine::GameObject& carPart) {
    engine::Transform* root = carPart.transform().parent();
    if (!root) {
        missing(carPart, "car root above it");
        return nullptr;
    }
    auto* car = root->gameObject().getComponent<kits::traffic::CarController>();
    if (!car) missing(root->gameObject(), "CarController");
    return car;
}

}  // namespace

std::span<const engine::Operation> HazardTrigger::operations() const {
    static const engine::Operation ops[] = {
        engine::op<&HazardTrigger::DelayDisableCollider>("DelayDisableCollider"),
    };
    return ops;
}

std::shared_ptr<const engine::Material> HazardTrigger::material() const {
    M_GameManager* manager = M_GameManager::mee->get();
    if (!manager) {
        engine::Log::error("hazard: there is no mission manager to give a material");
        return nullptr;
    }
    // The rules hold a pointer to a manager member, so one function serves different hazards; with
    // the fire's rules this reads fireMaterial.
    return manager->*m_rules.material;
}

// Only what changes colour is heard: a prop rubbing on the storm freezes once.
void HazardTrigger::paintSound(const engine::Renderer& renderer, const engine::GameObject& what) {
    // Has to be called before the new material is set: afterwards the two would be equal and the
    // sound would never play.
    if (!m_rules.paintSound || renderer.sharedMaterial() == material()) return;
    engine::sound::at(m_rules.paintSound, what.transform().position(), 0.9f, 1, 130, name());
}

void HazardTrigger::OnTriggerEnter(engine::Collider& other) {
    engine::GameObject& o = other.gameObject();
    // Enemies are recognised by part of their name, so "EnemyAI (2)" matches too. The three tests
    // are independent, and an object that fits several gets each treatment.
    if (o.name().find("EnemyAI") != std::string::npos) catchEnemy(o);
    if (o.compareTag("Car")) carRule(o);
    if (o.compareTag("Props")) propRule(o);
}

void HazardTrigger::OnCollisionEnter(engine::Collision& collision) {
    if (collision.gameObject && collision.gameObject->compareTag("Props")) propRule(*collision.gameObject);
}

// Each step checks for its own component and logs when it is absent, so an incomplete enemy still
// goes through the remaining steps.
void HazardTrigger::catchEnemy(engine::GameObject& enemy) {
    engine::Log::info("nameeeeeeeeee " + enemy.name());
    auto* controller = enemy.getComponent<EnemyController>();
    engine::GameObject* mesh = controller ? controller->enemyMaterialObject.get() : nullptr;
    // A missing controller, mesh object or skinned renderer all end in the same error line below.
    if (auto* skin = mesh ? mesh->getComponent<engine::SkinnedMeshRenderer>() : nullptr) {
        paintSound(*skin, enemy);
        skin->setSharedMaterial(material());
    }
    else
        missing(enemy, "skinned mesh on its EnemyController's enemyMaterialObject");
    // The death step is once-only, so an enemy caught again is not counted again.
    if (auto* ai = enemy.getComponent<kits::shooter::EnemyAI>())
        ai->deathStep();
    else
        missing(enemy, "EnemyAI");
    if (auto* animator = enemy.getComponent<engine::Animator>())
        animator->setEnabled(false);
    else
        missing(enemy, "Animator");
    if (auto* agent = enemy.getComponent<engine::NavMeshAgent>())
        agent->setSpeed(0);
    else
        missing(enemy, "NavMeshAgent");
    // This acts on the hazard, not the enemy: for 2 s after the catch its box collider can still
    // catch others.
    invoke("DelayDisableCollider", 2);
}

void HazardTrigger::carRule(engine::GameObject& carPart) {
    if (m_rules.treatment == HazardRules::Treatment::Whirl) {
        whirlCar(carPart);
        return;
    }
    kits::traffic::CarController* car = carOf(carPart);
    if (!car) return;
    engine::Log::info("icccccccccccceeeeeeeeeeeeee  " + car->name());
    // The contact was with a part of the car, but the paint goes on the renderer its controller
    // names as carbody.
    if (engine::MeshRenderer* body = car->carbody.get()) {
        paintSound(*body, car->gameObject());
        body->setSharedMaterial(material());
    }
    else
        missing(car->gameObject(), "carbody");
}

void HazardTrigger::propRule(engine::GameObject& prop) {
    if (m_rules.treatment == HazardRules::Treatment::Whirl) {
        whirlProp(prop);
        return;
    }
    if (auto* mesh = prop.getComponent<engine::MeshRenderer>()) {
        paintSound(*mesh, prop);
        mesh->setSharedMaterial(material());
    }
    else
        missing(prop, "MeshRenderer");
}

// The RotateAround goes on the car's root and not on the touched part, so the car is whirled as a
// whole.
void HazardTrigger::whirlCar(engine::GameObject& carPart) {
    kits::traffic::CarController* car = carOf(carPart);
    // The flag is set when the whirl starts, so it is what keeps a second one off.
    if (car && !car->isRotateScriptAttached) car->gameObject().addComponent<RotateAround>();
}

void HazardTrigger::whirlProp(engine::GameObject& prop) {
    // Props have no flag, so the component itself marks one that is already whirling; repeated
    // contacts add no second.
    if (!prop.getComponent<RotateAround>()) prop.addComponent<RotateAround>();
}

void HazardTrigger::DelayDisableCollider() {
    // Only a BoxCollider is switched off; a hazard with another kind of collider keeps it on.
    if (auto* box = gameObject().getComponent<engine::BoxCollider>()) box->setEnabled(false);
}

namespace {
const bool kRegistered = [] {
    // FireStorm names this entry as its base when it registers, so the two names must agree.
    engine::PropertyRegistry::global().add<HazardTrigger>("HazardTrigger", "Behaviour");
    return true;
}();
}  // namespace

/*
 * Swaps control between the hero and the car as this component is enabled and disabled. OnEnable
 * places the car, hides the hero and saves what it is about to change; OnDisable undoes it from
 * those saved references and camera values. m_driven links the two: it is set only once the swap
 * has gone through, so a disable without a completed enable changes nothing.
 */
#include "game/drive_seat.h"

#include "engine/core/game_object.h"
#include "engine/core/property_registry.h"
#include "engine/physics/rigidbody.h"
#include "kits/shooter/hero_motor.h"
#include "kits/shooter/third_person_camera.h"

namespace {

// Takes only renderers that are enabled now, so parts of the hero that were already off stay off
// when he gets out.
void collectRenderers(engine::GameObject& object, std::vector<engine::Ref<engine::Renderer>>& out) {
    for (engine::Renderer* r : object.getComponents<engine::Renderer>())
        if (r->enabled()) out.emplace_back(r);
    for (engine::Transform* child : object.transform().children()) collectRenderers(child->gameObject(), out);
}

}  // namespace

// Null when the motor has no camera transform or that object has no ThirdPersonCamera; both
// callers then leave the camera alone.
kits::shooter::ThirdPersonCamera* DriveSeat::camera(kits::shooter::HeroMotor& motor) const {
    engine::Transform* cam = motor.cameraTransform.get();
    return cam ? cam->gameObject().getComponent<kits::shooter::ThirdPersonCamera>() : nullptr;
}

void DriveSeat::OnEnable() {
    kits::shooter::HeroMotor* motor = kits::shooter::HeroMotor::instance->get();
    if (!motor || !motor->isActiveAndEnabled()) return;
    engine::Transform& hero = motor->transform();
    engine::Transform& car = transform();
    // Beside the hero, facing his way, standing still.
    engine::Vector3 at = hero.position() + hero.right() * sideOffset;
    // The car keeps its own height, whatever height the hero stands at.
    at.y = car.position().y;
    car.setPosition(at);
    engine::Vector3 facing = hero.forward();
    facing.y = 0;
    // A hero facing straight up or down leaves no flat direction to look along, so the car then
    // keeps its rotation.
    if (facing.x != 0 || facing.z != 0) car.setRotation(engine::Quaternion::lookRotation(facing));
    if (auto* body = gameObject().getComponent<engine::Rigidbody>()) {
        body->setVelocity({});
        body->setAngularVelocity({});
    }
    // He gets in: out of sight, and the axes are the car's alone.
    m_hidden.clear();
    collectRenderers(motor->gameObject(), m_hidden);
    for (auto& r : m_hidden) r->setEnabled(false);
    motor->setEnabled(false);
    m_motor = motor;
    if (kits::shooter::ThirdPersonCamera* cam = camera(*motor)) {
        cam->target = &car;
        // Saved before the driving values overwrite them, for OnDisable to put back.
        m_distance = cam->distance;
        m_height = cam->height;
        cam->distance = cameraDistance;
        cam->height = cameraHeight;
    }
    m_driven = true;
}

void DriveSeat::OnDisable() {
    if (!m_driven) return;
    m_driven = false;
    kits::shooter::HeroMotor* motor = m_motor.get();
    m_motor = nullptr;
    for (auto& r : m_hidden)
        if (engine::Renderer* renderer = r.get()) renderer->setEnabled(true);
    m_hidden.clear();
    // The renderers are switched back on before this check, so they return even when the motor is
    // gone.
    if (!motor) return;
    // He gets out on the car's left, on the ground he got in on.
    engine::Transform& hero = motor->transform();
    // Mirrors the offset used on entry: a car placed 3 to the hero's right that has not moved puts
    // him back at 3 - 3 = 0, where he stood.
    engine::Vector3 out = transform().position() - transform().right() * sideOffset;
    out.y = hero.position().y;
    hero.setPosition(out);
    motor->setEnabled(true);
    if (kits::shooter::ThirdPersonCamera* cam = camera(*motor)) {
        cam->target = &hero;
        cam->distance = m_distance;
        cam->height = m_height;
    }
}

namespace {
const bool kRegistered = [] {
    engine::PropertyRegistry::global()
        .add<DriveSeat>("DriveSeat", "Behaviour")
        .field("sideOffset", &DriveSeat::sideOffset)
        .field("cameraDistance", &DriveSeat::cameraDistance)
        .field("cameraHeight", &DriveSeat::cameraHeight);
    return true;
}();
}  // namespace

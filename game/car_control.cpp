/*
 * Passes the player's input axes to the car movement on the same object at each fixed step;
 * without one, Awake logs an error and FixedUpdate does nothing.
 */
#include "game/car_control.h"

#include "engine/core/log.h"
#include "engine/core/property_registry.h"
#include "kits/input/axes.h"

void CarControl::Awake() {
    m_Car = gameObject().getComponent<kits::traffic::CarMovement>();
    if (!m_Car) engine::Log::error("CarControl: " + engine::objectPath(gameObject()) + " has no car movement to drive");
}

void CarControl::FixedUpdate() {
    kits::traffic::CarMovement* car = m_Car.get();
    if (!car) return;
    const float h = kits::input::Axes::get("Horizontal");
    const float v = kits::input::Axes::get("Vertical");
    // The vertical axis fills both of the first two arguments.
    car->Move(v, v, 0, h);
}

const bool CarControl::s_registered = [] {
    engine::PropertyRegistry::global().add<CarControl>("CarControl", "Behaviour").field("m_Car", &CarControl::m_Car);
    return true;
}();

#include "kits/traffic/car_movement.h"

#include <algorithm>
#include <cmath>

#include "engine/core/property_registry.h"

namespace kits::traffic {

namespace {
// Joystick axes are finite in practice; a NaN from a broken source must not reach the wheels.
float clamped(float v, float lo, float hi) { return std::isfinite(v) ? std::clamp(v, lo, hi) : 0.0f; }
}  // namespace

void CarMovement::Move(float accel, float footbrake, float handbrake, float steering) {
    m_accel = clamped(accel, -1, 1);
    m_footbrake = clamped(footbrake, -1, 1);
    m_handbrake = clamped(handbrake, 0, 1);
    m_steering = clamped(steering, -1, 1);
    ++m_moves;
}

namespace {
const bool kRegistered = [] {
    engine::PropertyRegistry::global().add<CarMovement>("CarMovement", "Behaviour");
    return true;
}();
}  // namespace

}  // namespace kits::traffic

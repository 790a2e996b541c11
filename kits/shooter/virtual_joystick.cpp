/*
 * Turns pointer positions into two virtual axis values. A press or drag is measured from the
 * rectangle's centre and handed to drag, which stores the deflection and publishes it under this
 * stick's own source. Release zeroes the stored value and withdraws that source, and disabling
 * takes the same path.
 */
#include "kits/shooter/virtual_joystick.h"

#include <cmath>

#include "engine/ui/rect_transform.h"
#include "kits/input/axes.h"

namespace kits::shooter {

std::string VirtualJoystick::source() const {
    // One source per stick, so two sticks add up instead of overwriting each other.
    return "joystick#" + std::to_string(handle().index) + "." + std::to_string(handle().generation);
}

void VirtualJoystick::drag(float x, float y) {
    // A NaN or infinite offset is dropped before any state changes, so the previous deflection
    // stays in force.
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    float r = radius > 0 ? radius : 1;
    engine::Vector2 v{x / r, y / r};
    float length = std::sqrt(v.x * v.x + v.y * v.y);
    if (length > 1) v = v * (1 / length);
    // With radius 100 and deadZone 0.1, an offset of (30, 40) gives (0.3, 0.4), while (6, 0) reads
    // as zero yet still counts as held.
    if (length < deadZone) v = {};
    m_value = v;
    m_held = true;
    kits::input::Axes::setVirtual(source(), "Horizontal", v.x);
    kits::input::Axes::setVirtual(source(), "Vertical", v.y);
}

void VirtualJoystick::release() {
    m_value = {};
    m_held = false;
    kits::input::Axes::clearSource(source());
}

engine::Vector2 VirtualJoystick::centre() const {
    if (auto* rect = dynamic_cast<engine::RectTransform*>(&transform())) {
        engine::Rect r = rect->screenRect();
        return {r.x + r.width / 2, r.y + r.height / 2};
    }
    // Without a RectTransform the centre is (0, 0), so pointer positions act as offsets
    // themselves.
    return {};
}

bool VirtualJoystick::pointerDown(engine::Vector2 screen) {
    if (auto* rect = dynamic_cast<engine::RectTransform*>(&transform())) {
        engine::Rect r = rect->screenRect();
        if (screen.x < r.x || screen.x > r.x + r.width || screen.y < r.y || screen.y > r.y + r.height) return false;
    }
    pointerDrag(screen);
    return true;
}

void VirtualJoystick::pointerDrag(engine::Vector2 screen) {
    engine::Vector2 c = centre();
    drag(screen.x - c.x, screen.y - c.y);
}

void VirtualJoystick::OnDisable() { release(); }

std::span<const engine::Operation> VirtualJoystick::operations() const {
    static const engine::Operation ops[] = {
        engine::op<&VirtualJoystick::drag>("drag"),
        engine::op<&VirtualJoystick::release>("release"),
    };
    return ops;
}

}  // namespace kits::shooter

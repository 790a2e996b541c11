/*
 * Turns a touch inside a screen rectangle into a held virtual "Fire" button. A press sets the
 * button under a source string of this object's own; letting go or being disabled clears that
 * source, so the button can't stay held by a disabled object.
 */
#include "kits/shooter/fire_button.h"

#include "engine/ui/rect_transform.h"
#include "kits/input/axes.h"

namespace kits::shooter {

std::string FireButton::source() const {
    // Press and release must build the same string, or the release would clear a source the press
    // never set.
    return "fire#" + std::to_string(handle().index) + "." + std::to_string(handle().generation);
}

void FireButton::press() {
    m_held = true;
    kits::input::Buttons::setVirtual(source(), "Fire", true);
}

void FireButton::release() {
    m_held = false;
    kits::input::Axes::clearSource(source());
}

bool FireButton::contains(engine::Vector2 screen) const {
    auto* rect = dynamic_cast<engine::RectTransform*>(&transform());
    if (!rect) return false;
    engine::Rect r = rect->screenRect();
    return screen.x >= r.x && screen.x <= r.x + r.width && screen.y >= r.y && screen.y <= r.y + r.height;
}

bool FireButton::pointerDown(engine::Vector2 screen) {
    if (!contains(screen)) return false;
    press();
    return true;
}

void FireButton::OnDisable() { release(); }

std::span<const engine::Operation> FireButton::operations() const {
    static const engine::Operation ops[] = {
        engine::op<&FireButton::press>("press"),
        engine::op<&FireButton::release>("release"),
    };
    return ops;
}

}  // namespace kits::shooter

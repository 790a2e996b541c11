#include "present/touch_router.h"

#include "engine/core/world.h"
#include "engine/device/screen.h"
#include "engine/ui/modal_page.h"
#include "kits/shooter/virtual_joystick.h"

namespace present {

namespace {

// Sticks lay out from the bottom-left; touches come from the top-left.
engine::Vector2 toScreen(const TouchEvent& touch) {
    return {touch.x, static_cast<float>(engine::Screen::height()) - touch.y};
}

}  // namespace

bool TouchRouter::feed(engine::World& world, const TouchEvent& touch) {
    using Phase = TouchEvent::Phase;
    auto held = m_grabbed.find(touch.id);
    if (touch.phase == Phase::Began) {
        if (held != m_grabbed.end()) {
            if (auto* stick = held->second.get()) stick->pointerUp();
            m_grabbed.erase(held);
        }
        // A page over the mission keeps its sticks still.
        if (engine::ModalPage::modalOpen()) return false;
        // The topmost stick: later objects draw over earlier ones.
        const auto& objects = world.objects();
        for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
            if (!(*it)->activeInHierarchy()) continue;
            auto* stick = (*it)->getComponent<kits::shooter::VirtualJoystick>();
            if (!stick || !stick->isActiveAndEnabled() || stick->held()) continue;
            if (stick->pointerDown(toScreen(touch))) {
                m_grabbed[touch.id] = engine::Ref<kits::shooter::VirtualJoystick>(stick);
                return true;
            }
        }
        return false;
    }
    if (held == m_grabbed.end()) return false;
    kits::shooter::VirtualJoystick* stick = held->second.get();
    if (touch.phase == Phase::Moved) {
        if (stick && stick->isActiveAndEnabled()) stick->pointerDrag(toScreen(touch));
    } else {
        if (stick) stick->pointerUp();
        m_grabbed.erase(held);
    }
    return true;
}

void TouchRouter::releaseAll() {
    for (auto& [id, ref] : m_grabbed)
        if (auto* stick = ref.get()) stick->pointerUp();
    m_grabbed.clear();
}

}  // namespace present

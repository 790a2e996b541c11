#pragma once
// Touches to the on-screen sticks. The window has no touch screen on X11, so
// it hands the mouse in as touch 0 (a left-button drag); a touch source that
// has real fingers (a phone, a Wayland or web build) feeds the same events
// with its own ids. A touch that begins on an active VirtualJoystick drives
// that stick until it ends; every other touch is left to the interface and
// the camera.

#include <map>

#include "engine/core/handle.h"

namespace engine {
class World;
}
namespace kits::shooter {
class VirtualJoystick;
}

namespace present {

struct TouchEvent {
    enum class Phase { Began, Moved, Ended };
    int id = 0;
    Phase phase = Phase::Began;
    float x = 0, y = 0;  ///< screen units, origin top-left (as the pointer)
};

class TouchRouter {
public:
    /// Hands one event on; true when a stick took it (the interface should not see it).
    bool feed(engine::World& world, const TouchEvent& touch);
    /// Whether touch `id` is driving a stick.
    bool holds(int id) const { return m_grabbed.count(id) != 0; }
    /// Lets go of every stick (the window lost focus, the mission ended).
    void releaseAll();

private:
    std::map<int, engine::Ref<kits::shooter::VirtualJoystick>> m_grabbed;
};

}  // namespace present

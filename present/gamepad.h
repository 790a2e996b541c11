#pragma once
// Gamepads as a player holds them: the left stick moves (the axes
// "Horizontal" and "Vertical"), the right stick looks ("MouseX", "MouseY"),
// either trigger fires, A jumps, X reloads, the left bumper runs, the pad's
// up, right, down and left and the right bumper are the powers 1 to 5, and
// Start (or Back) is the back key: it pauses a mission and closes the page on
// top. Read through GLFW's gamepad mapping on the desktop; in the page through
// the browser's standard mapping of GLFW's joysticks. The first pad that is
// present drives; the others are ignored.

#include <array>

#include "engine/device/input.h"

namespace engine {
class World;
}

namespace present {

/// GLFW 3.3's gamepad layout (the page's GLFW predates it, so the numbers are ours).
enum PadAxis { kLeftX, kLeftY, kRightX, kRightY, kLeftTrigger, kRightTrigger };
enum PadButton {
    kA, kB, kX, kY, kLeftBumper, kRightBumper, kBack, kStart, kGuide, kLeftThumb, kRightThumb,
    kDpadUp, kDpadRight, kDpadDown, kDpadLeft
};

/// One pad's state in that layout.
struct PadState {
    bool present = false;
    std::array<float, 6> axes{};  ///< left x, left y (down positive), right x, right y, left and right trigger (-1..1)
    std::array<bool, 15> buttons{};
};

class Gamepad {
public:
    /// Degrees per second the right stick turns the camera at full tilt (times the look sensitivity).
    static constexpr float kLookSpeed = 160;
    static constexpr float kDeadZone = 0.18f;

    /// Reads the first pad present (GLFW must be initialised).
    static PadState read();
    /// Feeds `pad` into the world's input for a frame of `seconds`: axes and buttons as the virtual
    /// source "gamepad", the powers and Start as key presses and releases.
    void feed(const PadState& pad, engine::World& world, double seconds);

private:
    std::array<bool, 15> m_held{};
};

}  // namespace present

/*
 * Turns a game controller into the game's virtual axes, buttons and key presses. read() takes a
 * snapshot of the first usable pad, in one common layout on the desktop and in the browser, and
 * feed() passes that snapshot on to the input kit and the world. feed() also remembers which
 * buttons were held, so it should run once per frame, even when no pad is present.
 */
#include "present/gamepad.h"

#include <cmath>
#include <utility>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "engine/core/world.h"
#include "kits/input/axes.h"

namespace present {

namespace {

using engine::KeyCode;

// Buttons that stand for keys: the powers and the back key.
constexpr std::pair<int, KeyCode> kKeys[] = {
    {kDpadUp, KeyCode::Alpha1},    {kDpadRight, KeyCode::Alpha2},
    {kDpadDown, KeyCode::Alpha3},  {kDpadLeft, KeyCode::Alpha4},
    {kRightBumper, KeyCode::Alpha5}, {kStart, KeyCode::Escape},
    {kBack, KeyCode::Escape},
};

// Non-finite and small readings become 0. The rest is stretched so that the output starts at 0 on
// the edge of the dead zone and still reaches 1 at full push; copysign restores the direction.
float dead(float v) {
    if (!std::isfinite(v) || std::abs(v) < Gamepad::kDeadZone) return 0;
    // Rescaled past the dead zone, so a small push is a small move.
    return std::copysign((std::abs(v) - Gamepad::kDeadZone) / (1 - Gamepad::kDeadZone), v);
}

}  // namespace

PadState Gamepad::read() {
    PadState pad;
    for (int jid = GLFW_JOYSTICK_1; jid <= GLFW_JOYSTICK_LAST; ++jid) {
#ifndef __EMSCRIPTEN__
        GLFWgamepadstate state;
        // Slots without a recognised mapping are skipped, and the first one that can be read wins;
        // further pads are ignored.
        if (!glfwJoystickIsGamepad(jid) || !glfwGetGamepadState(jid, &state)) continue;
        pad.present = true;
        for (std::size_t i = 0; i < pad.axes.size(); ++i) pad.axes[i] = state.axes[i];
        for (std::size_t i = 0; i < pad.buttons.size(); ++i) pad.buttons[i] = state.buttons[i] == GLFW_PRESS;
        return pad;
#else
        // The browser's standard mapping: axes 0-3 the sticks; buttons 0 A, 1 B, 2 X, 3 Y, 4/5 bumpers,
        // 6/7 triggers, 8 back, 9 start, 12-15 the pad's up, down, left, right.
        int axisCount = 0, buttonCount = 0;
        const float* axes = glfwGetJoystickAxes(jid, &axisCount);
        const unsigned char* buttons = glfwGetJoystickButtons(jid, &buttonCount);
        // Buttons up to index 15 are read below, so a device reporting fewer than 16 is passed
        // over.
        if (!axes || !buttons || axisCount < 4 || buttonCount < 16) continue;
        pad.present = true;
        for (int i = 0; i < 4; ++i) pad.axes[static_cast<std::size_t>(i)] = axes[i];
        // The triggers are read as on or off here and widened to the ends of the -1 to 1 range
        // that the desktop branch delivers, so feed() can use one threshold for both.
        pad.axes[kLeftTrigger] = buttons[6] ? 1.0f : -1.0f;
        pad.axes[kRightTrigger] = buttons[7] ? 1.0f : -1.0f;
        auto b = [&](int glfw, int standard) { pad.buttons[static_cast<std::size_t>(glfw)] = buttons[standard] != 0; };
        b(kA, 0);
        b(kB, 1);
        b(kX, 2);
        b(kY, 3);
        b(kLeftBumper, 4);
        b(kRightBumper, 5);
        b(kBack, 8);
        b(kStart, 9);
        b(kDpadUp, 12);
        b(kDpadDown, 13);
        b(kDpadLeft, 14);
        b(kDpadRight, 15);
        return pad;
#endif
    }
    return pad;
}

void Gamepad::feed(const PadState& pad, engine::World& world, double seconds) {
    using kits::input::Axes;
    using kits::input::Buttons;
    // An absent pad is fed as a default state instead of returning early, so a key held when the
    // pad was unplugged gets its release. This relies on a default PadState being at rest.
    const PadState none;
    const PadState& p = pad.present ? pad : none;
    Axes::setVirtual("gamepad", "Horizontal", dead(p.axes[kLeftX]));
    // GLFW reports a stick pushed up as negative, so the sign is flipped to make up positive.
    Axes::setVirtual("gamepad", "Vertical", -dead(p.axes[kLeftY]));
    // The look is a turn per frame, as the mouse's is; the player's sensitivity scales it alike.
    const float look = kLookSpeed * static_cast<float>(seconds) * kits::input::Pointer::sensitivity() /
                       kits::input::Pointer::kDefaultSensitivity;
    // Scaling by seconds makes the turn independent of the frame rate: a frame twice as long turns
    // twice as far.
    const float invert = kits::input::Pointer::invertY() ? -1.0f : 1.0f;
    Axes::setVirtual("gamepad", "MouseX", dead(p.axes[kRightX]) * look);
    Axes::setVirtual("gamepad", "MouseY", dead(p.axes[kRightY]) * look * invert);
    // A trigger rests at -1 and reaches 1, so above 0 means pulled more than halfway.
    Buttons::setVirtual("gamepad", "Fire",
                        p.axes[kLeftTrigger] > 0 || p.axes[kRightTrigger] > 0);
    Buttons::setVirtual("gamepad", "Jump", p.buttons[kA]);
    Buttons::setVirtual("gamepad", "Reload", p.buttons[kX]);
    Buttons::setVirtual("gamepad", "Run", p.buttons[kLeftBumper]);
    for (auto [button, key] : kKeys) {
        const auto b = static_cast<std::size_t>(button);
        // Only a change against m_held sends an event, so a button kept down presses its key once.
        // m_held must be updated after both tests, or neither would see a change.
        if (p.buttons[b] && !m_held[b]) world.input().press(key);
        if (!p.buttons[b] && m_held[b]) world.input().release(key);
        m_held[b] = p.buttons[b];
    }
}

}  // namespace present

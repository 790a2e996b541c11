#pragma once
// The input layer the game's characters read: named axes and buttons, and an
// aim. Every reading is taken from the frame's input snapshot: the keyboard
// through engine::Input (held keys of this frame) and the virtual sources
// (the on-screen joystick, the autoplay bot, later the window's pointer),
// whose values hold from when they are set until they are set again.
//
// Axes: "Horizontal" (A/D, left/right arrows), "Vertical" (W/S, up/down
// arrows), each -1..1, the keyboard and every virtual source summed and then
// clamped; "MouseX" and "MouseY", the aim's movement this frame (the
// pointer's delta of the frame plus the virtual sources), not clamped.
// Buttons: "Fire" (left control), "Jump" (space), "Run" (left shift),
// "Reload" (R); held while any of its keys or sources holds it.
// Unknown names read 0 / false and are an error line, once per name.
// While a page takes the screen (engine/ui/modal_page.h) every axis reads 0 and
// every button is up: the world beneath hears nothing.

#include <optional>
#include <string>
#include <string_view>

#include "engine/core/math.h"

namespace kits::input {

class Axes {
public:
    /// The axis value of this frame (see the top of this file).
    static float get(std::string_view axis);
    /// Feeds `axis` from the virtual source `source` until set again.
    static void setVirtual(std::string_view source, std::string_view axis, float value);
    /// Drops every value (axes, buttons and aim) that `source` set.
    static void clearSource(std::string_view source);
    /// Whether `axis` is one of the names above.
    static bool known(std::string_view axis);
};

class Buttons {
public:
    /// Held this frame.
    static bool get(std::string_view button);
    static void setVirtual(std::string_view source, std::string_view button, bool held);
    static bool known(std::string_view button);
};

/// The pointer the window feeds (mouse, touch drag) and the aim point.
class Pointer {
public:
    /// Movement in pixels since the last frame; the host calls it between
    /// frames and the next frame reads it as "MouseX"/"MouseY" × sensitivity.
    static void move(float dx, float dy);
    /// Degrees of turn per pixel of pointer movement.
    static float sensitivity();
    static void setSensitivity(float degreesPerPixel);
    /// The player's inverted look: the pointer's up and down movement reads the other way.
    static void setInvertY(bool inverted);
    static bool invertY();
    /// The sensitivity a fresh process starts with.
    static constexpr float kDefaultSensitivity = 0.2f;
    /// A world point to aim at (the window's crosshair ray, the bot's target),
    /// nullopt to aim straight ahead. Holds until set again.
    static void setAimPoint(std::string_view source, std::optional<engine::Vector3> point);
    /// The aim point most recently set by any source, if any still stands.
    static std::optional<engine::Vector3> aimPoint();
};

}  // namespace kits::input

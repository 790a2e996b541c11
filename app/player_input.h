#pragma once
// The player's hands, for the window and the page alike: keys, the mouse and
// every finger go into the game before a frame, and the pointer the interface
// sees comes out for the picture after it.
//
// The mouse: the left button clicks the interface, drags an on-screen stick
// or holds the fire button (as a finger would: the touch router), and in a
// mission fires when the press lands on nothing of the interface; the right
// button held, or a cursor captured with F2, turns the camera. F1 or
// backquote shows the developer overlay, which then has the pointer over its
// windows and the keyboard while a field is being typed in.
// Fingers (the page's touches) go through present/touch_router.h: each its
// own pointer, so stick, look, fire and powers work at once. A gamepad
// (present/gamepad.h) goes in with the keys.

#include "engine/device/input.h"
#include "present/gamepad.h"
#include "present/overlay_input.h"
#include "present/touch_router.h"
#include "present/ui_renderer.h"

namespace engine {
class World;
}
namespace present {
class Presenter;
class Window;
}  // namespace present

namespace app {

/// A mission runs while the hero's aiming point shows.
bool inMission();

class PlayerInput {
public:
    PlayerInput(present::Window& window, present::Presenter& presenter, engine::World& world);

    /// Before a frame: the window's events, keys, the mouse, the fingers and the screen size.
    void feed();
    /// The length of the frame about to run: the pad's look is measured over it.
    void setFrameSeconds(double seconds) { m_frameSeconds = seconds; }
    /// A key pressed and released before the next frame (the page's back button is escape).
    void tapKey(engine::KeyCode key) { m_tapped.push_back(key); }
    /// Lets go of every stick, trigger and held key (the page was hidden, the window lost focus).
    void releaseAll();

    /// What the next picture hands the interface and the developer overlay.
    const present::PointerState& pointerForPicture();
    present::OverlayInput takeOverlayInput();
    /// After each picture.
    void pictureDrawn();

    present::TouchRouter& touches() { return m_touches; }

private:
    present::Window& m_window;
    present::Presenter& m_presenter;
    engine::World& m_world;
    present::TouchRouter m_touches;
    present::Gamepad m_gamepad;
    double m_frameSeconds = 1.0 / 60;
    present::PointerState m_lastMouse, m_uiPointer;
    present::OverlayInput m_overlayInput;
    float m_wheel = 0;  // steps since the last picture, for the interface's scroll views
    bool m_firing = false, m_wasCaptured = false;
    std::vector<engine::KeyCode> m_tapped;
};

}  // namespace app

/*
 * Gathers keys, gamepad, mouse, fingers and wheel from the window and passes them on to the
 * world's input, the touch router, the look and fire controls and the interface. feed() does the
 * gathering. What a picture needs is kept until it is drawn: pointerForPicture and
 * takeOverlayInput hand it out, and pictureDrawn then clears the wheel and ends the touches'
 * frame. Several feeds may run between two pictures, so wheel steps and typed text add up in the
 * meantime.
 */
#include "app/player_input.h"

#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/device/screen.h"
#include "engine/ui/modal_page.h"
#include "kits/input/axes.h"
#include "kits/shooter/hero_motor.h"
#include "present/presenter.h"
#include "present/touch_source.h"
#include "present/window.h"

namespace app {

namespace {

// The mouse is one more touch for the router, with an id no finger has.
constexpr int kMouseTouch = -1;

}  // namespace

bool inMission() {
    kits::shooter::HeroMotor* motor = kits::shooter::HeroMotor::instance->get();
    engine::Transform* marker = motor ? motor->aimMarker.get() : nullptr;
    // No hero, no marker or a marker hidden by itself or a parent all count as being off the
    // mission.
    return marker && marker->gameObject().activeInHierarchy();
}

PlayerInput::PlayerInput(present::Window& window, present::Presenter& presenter, engine::World& world)
    : m_window(window), m_presenter(presenter), m_world(world) {
    // Starting from the pointer as it stands keeps the first feed from seeing a jump of the
    // cursor, or a button already held as a new press.
    m_lastMouse = window.pointer();
    present::startTouches();
}

void PlayerInput::feed() {
    present::Window& window = m_window;
    window.poll();
    for (int n = window.takeOverlayToggles(); n > 0; --n) m_presenter.devOverlay().toggle();
    const bool mission = inMission();
    // The cursor comes back whenever a page needs it: off the mission, paused, under any page or ad.
    const bool pageUp = m_world.timeScale() == 0 || engine::ModalPage::modalOpen();
    // Each toggle is applied in turn, so two in one poll cancel out. Capturing needs a mission
    // with no page up; letting go is always possible.
    for (int n = window.takeCaptureToggles(); n > 0; --n)
        window.setCursorCaptured(!window.cursorCaptured() && mission && !pageUp);
    if ((!mission || pageUp) && window.cursorCaptured()) window.setCursorCaptured(false);
    present::OverlayInput typed = window.takeOverlayInput();
    // Added to what is waiting, not put in its place, or text typed before the overlay took it
    // would be lost. ctrl and shift are states, so there the newest value wins.
    m_overlayInput.characters.insert(m_overlayInput.characters.end(), typed.characters.begin(), typed.characters.end());
    m_overlayInput.keys.insert(m_overlayInput.keys.end(), typed.keys.begin(), typed.keys.end());
    m_overlayInput.wheel += typed.wheel;
    m_wheel += typed.wheel;
    m_overlayInput.ctrl = typed.ctrl;
    m_overlayInput.shift = typed.shift;
    const bool typing = m_presenter.overlayHasKeyboard();
    for (auto [key, down] : window.takeKeys()) {
        // Releases go through even while the overlay has the keyboard. A key held when the overlay
        // took over would otherwise stay pressed in the game.
        if (!down) m_world.input().release(key);
        else if (!typing) m_world.input().press(key);
    }
    m_gamepad.feed(present::Gamepad::read(), m_world, m_frameSeconds);
    for (engine::KeyCode key : m_tapped) {
        m_world.input().press(key);
        m_world.input().release(key);
    }
    m_tapped.clear();

    // The mouse.
    present::PointerState p = window.takePointer();
    const bool captured = window.cursorCaptured();
    const bool inside = p.x >= 0 && p.y >= 0 && p.x < window.width() && p.y < window.height();
    const bool overlay = m_presenter.overlayHasPointer();
    const bool pressed = p.down && !m_lastMouse.down, released = !p.down && m_lastMouse.down;
    using Phase = present::TouchEvent::Phase;
    if (captured) {
        // Cancelled, not ended: the button was not let go, the cursor was just taken away.
        if (m_touches.holds(kMouseTouch)) m_touches.feed(m_world, {kMouseTouch, Phase::Cancelled, p.x, p.y});
    } else if (pressed && inside && !overlay && !m_presenter.ui().pointerOverInterface()) {
        // A button or an ad view over the stick keeps the press.
        m_touches.feed(m_world, {kMouseTouch, Phase::Began, p.x, p.y});
    } else if (m_touches.holds(kMouseTouch)) {
        // A touch that has begun is followed outside the window and over the overlay too, until
        // the button goes up.
        m_touches.feed(m_world, {kMouseTouch, released ? Phase::Ended : Phase::Moved, p.x, p.y});
    }
    // The first frame after a capture or a release jumps the cursor: not a look.
    const bool looking =
        mission && !overlay && captured == m_wasCaptured && (captured || (p.right && m_lastMouse.right));
    m_wasCaptured = captured;
    if (looking) kits::input::Pointer::move(p.x - m_lastMouse.x, p.y - m_lastMouse.y);
    // Firing is decided at the moment of the press and then kept, so dragging onto a button does
    // not stop it. The router has seen the press by now, so one it holds, such as on the stick,
    // does not fire.
    if (pressed)
        m_firing = mission && (captured || (inside && !overlay && !m_touches.holds(kMouseTouch) &&
                                            !m_presenter.ui().pointerOverInterface()));
    if (!p.down || !mission) m_firing = false;
    kits::input::Buttons::setVirtual("window", "Fire", m_firing);
    // A captured cursor points at nothing of the interface; a stick's drag is not a click.
    present::PointerState mouse = captured || !inside ? present::PointerState{} : p;
    if (m_touches.holds(kMouseTouch)) mouse.down = false;
    // Has to follow the press, release and look steps above, which compare this pointer with the
    // previous one.
    m_lastMouse = p;

    // Fingers.
    present::TouchScene scene;
    scene.mission = mission;
    scene.pageUp = pageUp;
    scene.interfaceAt = [this](engine::Vector2 at) { return m_presenter.ui().takesPointerAt(at); };
    for (const present::TouchEvent& touch : present::takeTouches()) m_touches.feed(m_world, touch, scene);
    // Taken before the test, so finger movement made off the mission or under a page is dropped
    // here.
    engine::Vector2 look = m_touches.takeLook();
    if (mission && !pageUp && (look.x != 0 || look.y != 0)) kits::input::Pointer::move(look.x, look.y);

    // A finger on the interface goes before the mouse.
    m_uiPointer = m_touches.hasInterfaceTouch() ? m_touches.interfacePointer() : mouse;
    if (window.width() != engine::Screen::width() || window.height() != engine::Screen::height())
        engine::Screen::setSize(window.width(), window.height());
}

void PlayerInput::releaseAll() {
    m_touches.releaseAll();
    // feed() sets this again only on a new press, so a button still held does not resume firing.
    m_firing = false;
    kits::input::Buttons::setVirtual("window", "Fire", false);
}

const present::PointerState& PlayerInput::pointerForPicture() {
    m_uiPointer.wheel = m_wheel;
    return m_uiPointer;
}

present::OverlayInput PlayerInput::takeOverlayInput() {
    present::OverlayInput input = std::move(m_overlayInput);
    // Moving leaves plain values such as the wheel in place; without the reset they would be
    // handed out twice.
    m_overlayInput = {};
    return input;
}

void PlayerInput::pictureDrawn() {
    m_wheel = 0;
    m_touches.endFrame();
    // The interface's next picture shows where the touches stand now.
    if (m_touches.hasInterfaceTouch()) m_uiPointer = m_touches.interfacePointer();
}

}  // namespace app

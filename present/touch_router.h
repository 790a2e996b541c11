#pragma once
// Every finger is its own pointer. A touch is given a role when it begins and
// keeps it until it ends, wherever it travels:
//   - on a page that takes the screen (pause, game over, a full-screen ad)
//     every touch goes to the interface: nothing beneath hears it;
//   - on something of the interface (a button, a scroll view, an ad view) it
//     goes to the interface: a tap there is a click, a drag scrolls;
//   - on an active VirtualJoystick it drives that stick until it ends;
//   - on an active FireButton it holds "Fire" until it ends;
//   - elsewhere on the right half during a mission its drag turns the camera;
//   - anything else goes to the interface (a press on nothing clicks nothing).
// So a thumb on the stick, another turning the camera or holding fire, and a
// tap on a power all work at once.
//
// The interface hears one pointer (present/ui_renderer.h), so its touches take
// turns: each shows at least one picture pressed and one released, in the
// order they began, and a tap that began and ended between two pictures still
// clicks. A fire tap as short holds "Fire" for one frame.
//
// The window has no touch screen on X11 (GLFW gives no touches), so it hands
// the mouse in through the two-argument feed: a left-button press on a stick
// or the fire button drives it like a finger; the rest of the mouse is the
// window's own. The page feeds every browser touch to the three-argument one.

#include <deque>
#include <functional>
#include <map>

#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "present/ui_renderer.h"

namespace engine {
class World;
}
namespace kits::shooter {
class FireButton;
class VirtualJoystick;
}

namespace present {

struct TouchEvent {
    /// Cancelled: the platform took the touch away (a system gesture): nothing clicks.
    enum class Phase { Began, Moved, Ended, Cancelled };
    int id = 0;
    Phase phase = Phase::Began;
    float x = 0, y = 0;  ///< screen units, origin top-left (as the pointer)
};

enum class TouchRole { None, Interface, Stick, Fire, Look };

/// What lies under a touch as it begins.
struct TouchScene {
    bool mission = false;  ///< a mission is played: the right half turns the camera
    bool pageUp = false;   ///< a page or a full-screen ad takes the screen
    /// Whether the interface takes a press at the point (screen units, origin top-left).
    std::function<bool(engine::Vector2)> interfaceAt;
};

class TouchRouter {
public:
    /// A finger's event. Returns the role of the touch (None for an event of an unknown touch).
    TouchRole feed(engine::World& world, const TouchEvent& touch, const TouchScene& scene);
    /// The mouse's left button as touch `touch.id`: only sticks and the fire button take it;
    /// true when one did (the interface should not see the press).
    bool feed(engine::World& world, const TouchEvent& touch);
    /// Whether touch `id` is driving a stick or holding fire.
    bool holds(int id) const;
    TouchRole roleOf(int id) const;

    /// Whether some touch has the interface now, or waits for its turn.
    bool hasInterfaceTouch() const { return !m_strokes.empty(); }
    /// The interface's pointer for the next picture (up at -1, -1 when no touch has it).
    PointerState interfacePointer() const;
    /// Look drag since the last call, in screen units (x right, y down, as the pointer moves).
    engine::Vector2 takeLook();
    /// After each frame and its picture: a shown release gives the interface to the next
    /// touch, a fire tap as short as a frame lets go.
    void endFrame();
    /// Lets go of everything (the window lost focus, the page was hidden).
    void releaseAll();

private:
    struct Touch {
        TouchRole role = TouchRole::None;
        engine::Ref<kits::shooter::VirtualJoystick> stick;
        engine::Ref<kits::shooter::FireButton> fire;
        engine::Vector2 last;
        bool framed = false;  // a frame has run since the fire began
    };
    struct Stroke {
        int id = 0;
        engine::Vector2 at;
        bool ended = false, cancelled = false, shownDown = false;
    };
    bool grab(engine::World& world, const TouchEvent& touch, Touch& made);
    void letGo(Touch& touch);

    std::map<int, Touch> m_touches;
    std::deque<Stroke> m_strokes;
    std::deque<engine::Ref<kits::shooter::FireButton>> m_fireTaps;  // let go at the end of the frame
    engine::Vector2 m_look;
};

}  // namespace present

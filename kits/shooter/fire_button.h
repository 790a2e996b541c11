#pragma once
// The on-screen trigger: an interface element (its object has a RectTransform)
// that holds the "Fire" button of kits/input/axes.h while a finger rests on it,
// as the window's left control key does. A phone has no mouse button to shoot
// with, so the thumb that is not steering holds this. The touch router drives
// it through pointerDown / pointerUp (screen units); scripts and tests through
// the operations `press` and `release`. Releasing, disabling or removing it
// stops the shooting.

#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/math.h"

namespace kits::shooter {

class FireButton : public engine::Behaviour {
public:
    void press();
    void release();
    /// A press inside the button's rectangle holds it (false when outside).
    bool pointerDown(engine::Vector2 screen);
    void pointerUp() { release(); }
    /// Whether the point (screen units from the bottom-left) lies on the button.
    bool contains(engine::Vector2 screen) const;
    bool held() const { return m_held; }

    void OnDisable() override;
    std::span<const engine::Operation> operations() const override;

private:
    std::string source() const;
    bool m_held = false;
};

}  // namespace kits::shooter

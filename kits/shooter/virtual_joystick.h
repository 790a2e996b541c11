#pragma once
// The on-screen stick: an interface element (its object has a RectTransform)
// whose drag offset from its centre, in pixels, feeds "Horizontal" (x) and
// "Vertical" (y) of kits/input/axes.h: the offset divided by `radius`, the
// length clamped to 1, offsets shorter than `deadZone` × radius reading 0.
// The window's pointer drives it through pointerDown / pointerDrag /
// pointerUp (screen pixels); scripts and tests through the operations
// `drag X Y` (the offset) and `release`. Releasing, disabling or removing it
// stops feeding the axes.

#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/math.h"

namespace kits::shooter {

class VirtualJoystick : public engine::Behaviour {
public:
    /// Pixels of drag for a full deflection.
    float radius = 100;
    /// Fraction of the radius that reads as no input.
    float deadZone = 0.1f;

    /// Offsets the stick by (x, y) pixels from its centre.
    void drag(float x, float y);
    void release();
    /// The window's pointer, in screen pixels: a press inside the stick's
    /// rectangle grabs it (false when outside), a drag moves it, up releases it.
    bool pointerDown(engine::Vector2 screen);
    void pointerDrag(engine::Vector2 screen);
    void pointerUp() { release(); }

    /// The deflection the axes get, each -1..1.
    engine::Vector2 value() const { return m_value; }
    bool held() const { return m_held; }

    void OnDisable() override;
    std::span<const engine::Operation> operations() const override;

private:
    std::string source() const;
    engine::Vector2 centre() const;
    engine::Vector2 m_value;
    bool m_held = false;
};

}  // namespace kits::shooter

#pragma once
// Interface transforms: a rectangle laid out inside the parent's rectangle.
//
// Layout follows the parent chain up to the first ancestor without a
// RectTransform (or the root); that outermost rectangle is the screen
// (engine/device/screen.h), x to the right and y up, origin bottom-left.
// Each rectangle's anchors are fractions of its parent's rectangle
// (anchorMin, anchorMax); sizeDelta is what the size adds to the anchors'
// span; anchoredPosition moves the pivot from the anchors' reference point
// (the point between the anchors at the pivot's fractions). Rotation and
// scale do not enter the layout.
//
// While the screen is taller than wide, an object's PortraitRect
// (engine/ui/portrait_rect.h) gives its layout instead.
//
// With both anchors at one point the rectangle keeps its sizeDelta whatever
// the screen does; stretched anchors follow the screen. Only behaviours on
// objects whose rectangle changed hear OnRectTransformDimensionsChange when
// the screen changes (engine/device/screen.h).

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/math.h"

namespace engine {

/// Created by World::createObject(name, parent, true) or createUIObject.
class RectTransform : public Transform {
public:
    Vector2 anchoredPosition() const { return m_anchoredPosition; }
    void setAnchoredPosition(Vector2 p) { m_anchoredPosition = p; }
    Vector2 sizeDelta() const { return m_sizeDelta; }
    void setSizeDelta(Vector2 s) { m_sizeDelta = s; }
    /// Fractions of the parent's rectangle; (0.5, 0.5) both by default.
    Vector2 anchorMin() const { return m_anchorMin; }
    void setAnchorMin(Vector2 a) { m_anchorMin = a; }
    Vector2 anchorMax() const { return m_anchorMax; }
    void setAnchorMax(Vector2 a) { m_anchorMax = a; }
    /// Stretches the rectangle over the whole parent: anchors (0, 0)-(1, 1),
    /// no size delta, no offset.
    void stretchToParent();
    /// The point the rectangle turns and scales about, as fractions of its own size.
    Vector2 pivot() const { return m_pivot; }
    void setPivot(Vector2 p) { m_pivot = p; }

    /// The rectangle in its own space: x, y are the corner left of and below
    /// the pivot (−pivot × size), width and height its size, at the current screen size.
    Rect rect() const { return rectFor(screenSize()); }
    /// The rectangle in screen pixels (origin bottom-left) at the current screen size.
    Rect screenRect() const { return screenRectFor(screenSize()); }
    /// The same for a screen of `screen` pixels.
    Rect rectFor(Vector2 screen) const;
    Rect screenRectFor(Vector2 screen) const;

    std::string typeName() const override { return "RectTransform"; }

private:
    static Vector2 screenSize();
    /// This rectangle inside a parent rectangle given in screen pixels; in portrait a PortraitRect's values.
    Rect layoutIn(Rect parent, bool portrait) const;
    Vector2 m_anchoredPosition;
    Vector2 m_sizeDelta{100, 100};
    Vector2 m_anchorMin{0.5f, 0.5f};
    Vector2 m_anchorMax{0.5f, 0.5f};
    Vector2 m_pivot{0.5f, 0.5f};
};

/// A fresh RectTransform: the transform of objects created as interface objects.
std::unique_ptr<Transform> makeRectTransform();

/// Creates an interface object (with a RectTransform) in the current world.
GameObject& createUIObject(std::string name, Transform* parent = nullptr);

/// Whether the object's rectangle differs between the screen size before the
/// last change and now: its rect() for a RectTransform, the screen itself for
/// any other object.
bool rectChangedWithScreen(const GameObject& object);

}  // namespace engine

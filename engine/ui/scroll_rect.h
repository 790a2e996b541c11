#pragma once
// A scroll view: `content` moves up and down behind `viewport`, whose
// rectangle clips this object's subtree (drawing and the pointer alike). Both
// default to this object: on a viewport the content is a child; on the content
// itself the viewport may be any rectangle (a sibling), so the content keeps
// its place in the tree. The scroll offset is in reference units: 0 with the
// content's top at the viewport's top, positive as later content shows, kept
// between 0 and the content's height beyond the viewport's; scrolling moves
// the content's anchoredPosition. There is no elasticity and no momentum: a
// drag or a wheel step moves the content exactly and stops.
//
// The pointer reaches it from whoever owns the pointer (the window's
// interface renderer): pointerDown over the viewport, pointerDrag while held,
// pointerUp on release. A press only becomes a drag once it has moved more
// than `dragThreshold`, so a tap on a button inside the view still clicks it.
// Points are in screen units, origin bottom-left (engine/device/screen.h).

#include <optional>

#include "engine/core/behaviour.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace engine {

class RectTransform;

class ScrollRect : public Behaviour {
public:
    /// The scrolled rectangle; unset, this object.
    Ref<GameObject> content;
    /// The window onto it, which clips; unset, this object.
    Ref<GameObject> viewport;
    bool vertical = true;
    /// Reference units one wheel step moves.
    float scrollSensitivity = 60;
    /// Reference units a press must travel before it is a drag.
    float dragThreshold = 8;
    /// Rows of this many reference units (0: none): the window shows whole rows only (its height is
    /// trimmed to a multiple of the step, from its top) and a scroll comes to rest on a whole row.
    float step = 0;

    float verticalOffset() const;
    /// Clamped to 0 … maxOffset().
    void setVerticalOffset(float offset);
    /// How far the content reaches below the viewport, in reference units (0 when it fits).
    float maxOffset() const;
    /// Moves the content up by `dy` reference units (negative: down), clamped.
    void scrollBy(float dy);
    /// Wheel steps, up positive as a wheel reports them: up shows earlier content.
    void wheel(float steps);
    /// Scrolls the least that brings `child` (anywhere under the content) wholly into the viewport,
    /// or its top to the viewport's top when it is taller.
    void scrollToShow(const RectTransform& child);
    /// Scrolls so that `child`'s middle is at the viewport's middle, as far as the extent allows.
    void centreOn(const RectTransform& child);

    /// A press at `point`: true (and the press is followed) when it is inside the viewport.
    bool pointerDown(Vector2 point);
    /// The held pointer moved to `point`; true once the press has become a drag.
    bool pointerDrag(Vector2 point);
    /// The press ended; true when it had been a drag (so it is no click).
    bool pointerUp();
    bool dragging() const { return m_dragging; }

    void Start() override;

    /// The window's rectangle in screen units, origin bottom-left (trimmed to whole rows with a step).
    Rect viewportScreenRect() const;
    /// With a step: to the nearest whole row.
    void settle();

private:
    RectTransform* contentRect() const;
    RectTransform* viewportRect() const;
    /// Screen pixels per reference unit here.
    float scale() const;
    std::optional<Vector2> m_press;
    float m_pressOffset = 0;
    bool m_dragging = false;
};

/// The part of `rect`'s screen rectangle left visible by the live scroll views on it and above it
/// (screen units, origin bottom-left); zero width or height when none of it shows.
Rect visibleScreenRect(const RectTransform& rect);

/// The intersection of two rectangles; zero width and height when they do not meet.
Rect intersect(Rect a, Rect b);

}  // namespace engine

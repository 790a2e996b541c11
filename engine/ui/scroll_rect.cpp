/*
 * Measures where a content rectangle stands against its window and scrolls by changing the
 * content's anchoredPosition; the offset is worked out from the two screen rectangles on each
 * call, never stored. Wheel, drag, scrollToShow and centreOn all end in setVerticalOffset, which
 * does the clamping. Rectangles are in pixels and offsets in reference units, with scale()
 * converting between them. pointerDown records the press, pointerDrag measures from it, and
 * pointerUp clears it and settles.
 */
#include "engine/ui/scroll_rect.h"

#include <algorithm>
#include <cmath>

#include "engine/device/screen.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/rect_transform.h"

namespace engine {

namespace {
Vector2 screenSize() { return {static_cast<float>(Screen::width()), static_cast<float>(Screen::height())}; }
}  // namespace

Rect intersect(Rect a, Rect b) {
    const float left = std::max(a.x, b.x), bottom = std::max(a.y, b.y);
    const float right = std::min(a.x + a.width, b.x + b.width), top = std::min(a.y + a.height, b.y + b.height);
    // Edges that merely touch count as not meeting: spans 0 to 100 and 100 to 150 give no width.
    if (!(right > left) || !(top > bottom)) return {left, bottom, 0, 0};
    return {left, bottom, right - left, top - bottom};
}

Rect visibleScreenRect(const RectTransform& rect) {
    Rect r = rect.screenRect();
    for (const Transform* p = &rect; p; p = p->parent()) {
        const auto* view = p->gameObject().getComponent<ScrollRect>();
        if (view && view->isActiveAndEnabled()) r = intersect(r, view->viewportScreenRect());
    }
    return r;
}

RectTransform* ScrollRect::contentRect() const {
    GameObject* c = content.get();
    // The cast gives null when the object's transform is not a RectTransform, so callers must
    // check.
    return dynamic_cast<RectTransform*>(&(c ? c : &gameObject())->transform());
}

RectTransform* ScrollRect::viewportRect() const {
    GameObject* v = viewport.get();
    return dynamic_cast<RectTransform*>(&(v ? v : &gameObject())->transform());
}

Rect ScrollRect::viewportScreenRect() const {
    const RectTransform* v = viewportRect();
    if (!v) return {};
    Rect r = v->screenRect();
    const float row = step * scale();
    if (step > 0 && row > 0 && std::isfinite(row) && r.height > row) {
        // With step 50 at scale 2 a row is 100 pixels, so a height of 350 becomes 300 and y rises
        // by 50, leaving the top edge in place. The small addition keeps rounding error from
        // dropping a row that just fits.
        const float whole = std::floor(r.height / row + 1e-3f) * row;
        r.y += r.height - whole;
        r.height = whole;
    }
    return r;
}

void ScrollRect::settle() {
    if (step > 0) setVerticalOffset(std::round(verticalOffset() / step) * step);
}

float ScrollRect::scale() const { return canvasScaleOf(gameObject().transform(), screenSize()); }

float ScrollRect::verticalOffset() const {
    const RectTransform* c = contentRect();
    const RectTransform* v = viewportRect();
    if (!c || !v || c == v) return 0;
    const Rect content = c->screenRect(), view = v->screenRect();
    const float offset = ((content.y + content.height) - (view.y + view.height)) / scale();
    return std::isfinite(offset) ? offset : 0;
}

float ScrollRect::maxOffset() const {
    const RectTransform* c = contentRect();
    const RectTransform* v = viewportRect();
    if (!c || !v || c == v) return 0;
    // Uses the trimmed window so that the end of the content can rest on a whole row: at scale 1
    // with step 50, content 500 in a window of 120 gives 500 - 100 = 400, where the untrimmed
    // height would give 380.
    const float beyond = (c->screenRect().height - viewportScreenRect().height) / scale();
    return std::isfinite(beyond) && beyond > 0 ? beyond : 0;
}

void ScrollRect::setVerticalOffset(float offset) {
    RectTransform* c = contentRect();
    if (!c || !vertical || c == viewportRect()) return;
    if (!std::isfinite(offset)) offset = 0;
    // The content's position is in reference units, as the offset is.
    Vector2 at = c->anchoredPosition();
    // Adds only the difference to the present offset, so the anchors and pivot need not be known:
    // at offset 30, asking for 500 with a maximum of 200 raises y by 170.
    at.y += std::clamp(offset, 0.0f, maxOffset()) - verticalOffset();
    c->setAnchoredPosition(at);
}

void ScrollRect::scrollBy(float dy) { setVerticalOffset(verticalOffset() + dy); }

void ScrollRect::wheel(float steps) {
    scrollBy(-steps * scrollSensitivity);
    settle();
}

void ScrollRect::scrollToShow(const RectTransform& child) {
    const RectTransform* v = viewportRect();
    if (!v || !contentRect()) return;
    const Rect view = v->screenRect(), r = child.screenRect();
    const float f = scale();
    const float viewTop = view.y + view.height, top = r.y + r.height;
    // Raising the content by d reference units raises the child by d × f pixels.
    if (r.height > view.height || top > viewTop)
        scrollBy(-(top - viewTop) / f);
    else if (r.y < view.y)
        scrollBy((view.y - r.y) / f);
    settle();
}

void ScrollRect::centreOn(const RectTransform& child) {
    const RectTransform* v = viewportRect();
    if (!v || !contentRect()) return;
    const Rect view = v->screenRect(), r = child.screenRect();
    scrollBy(((view.y + view.height / 2) - (r.y + r.height / 2)) / scale());
    settle();
}

bool ScrollRect::pointerDown(Vector2 point) {
    m_dragging = false;
    m_press.reset();
    const RectTransform* v = viewportRect();
    if (!v || !isActiveAndEnabled()) return false;
    const Rect view = visibleScreenRect(*v);
    if (point.x < view.x || point.x >= view.x + view.width || point.y < view.y || point.y >= view.y + view.height)
        return false;
    m_press = point;
    m_pressOffset = verticalOffset();
    return true;
}

bool ScrollRect::pointerDrag(Vector2 point) {
    if (!m_press) return false;
    const float moved = (point.y - m_press->y) / scale();
    // The threshold holds only until the drag begins; after that, moving back close to the press
    // still scrolls. At scale 2 and threshold 8 the pointer must travel more than 16 pixels.
    if (!m_dragging && std::abs(moved) <= dragThreshold) return false;
    m_dragging = true;
    // The content follows the finger: pushing up shows what lies below.
    setVerticalOffset(m_pressOffset + moved);
    return true;
}

bool ScrollRect::pointerUp() {
    const bool was = m_dragging;
    m_press.reset();
    m_dragging = false;
    if (was) settle();
    return was;
}

void ScrollRect::Start() {
    // Content authored beyond its extent comes back inside it.
    setVerticalOffset(verticalOffset());
}

}  // namespace engine

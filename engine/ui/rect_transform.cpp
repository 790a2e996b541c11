/*
 * Computes where interface rectangles land on a given screen. screenRectFor climbs to the
 * outermost RectTransform, asks the CanvasScaler there for a factor, lays the chain out from the
 * root inwards in reference units through layoutIn, and multiplies the result back to pixels.
 * Nothing is cached, so the same object can be measured for any screen size, which
 * rectChangedWithScreen uses to compare the previous size with the present one.
 */
#include "engine/ui/rect_transform.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/property_registry.h"
#include "engine/core/world.h"
#include "engine/ui/ui_properties.h"
#include "engine/device/screen.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/portrait_rect.h"

namespace engine {

std::unique_ptr<Transform> makeRectTransform() { return std::make_unique<RectTransform>(); }

GameObject& createUIObject(std::string name, Transform* parent) {
    return World::current().createObject(std::move(name), parent, true);
}

// With zero size and offset layoutIn returns the parent's rectangle for any pivot, so the pivot is
// left alone. An enabled PortraitRect still takes over in portrait.
void RectTransform::stretchToParent() {
    m_anchorMin = {0, 0};
    m_anchorMax = {1, 1};
    m_sizeDelta = {0, 0};
    m_anchoredPosition = {0, 0};
}

Vector2 RectTransform::screenSize() {
    return {static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
}

Rect RectTransform::screenRectFor(Vector2 screen) const {
    // Laid out from the outermost rectangle in; a loop, so a deep chain cannot exhaust the stack.
    std::vector<const RectTransform*> chain;
    // Stops at the first parent that isn't a RectTransform. The chain starts with this object, so
    // back() below always exists.
    for (const RectTransform* t = this; t; t = dynamic_cast<const RectTransform*>(t->parent())) chain.push_back(t);
    // A scaler at the top lays the tree out on a screen of reference size, then scales it up.
    const auto* scaler = chain.back()->gameObject().getComponent<CanvasScaler>();
    const float f = scaler && scaler->enabled() ? scaler->scaleFactor(screen) : 1.0f;
    // On 1920 × 1080 with a 1280 × 720 reference f is 1.5: the root gets 1280 × 720, and a child
    // 100 units wide comes out as 150 pixels.
    Rect r{0, 0, screen.x / f, screen.y / f};
    // Judged on the real screen, not the scaled one; a square screen counts as landscape.
    const bool portrait = screen.y > screen.x;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) r = (*it)->layoutIn(r, portrait);
    return {r.x * f, r.y * f, r.width * f, r.height * f};
}

float CanvasScaler::scaleFactor(Vector2 screen) const {
    const Vector2 ref = referenceResolution;
    // Written as !(x > 0) so that NaN is refused along with zero and negatives, before the
    // divisions below.
    if (!(ref.x > 0) || !(ref.y > 0) || !(screen.x > 0) || !(screen.y > 0)) return 1;
    const float wide = screen.x / ref.x, high = screen.y / ref.y;
    float f = 1;
    switch (screenMatchMode) {
        case ScreenMatchMode::Expand: f = std::min(wide, high); break;
        case ScreenMatchMode::Shrink: f = std::max(wide, high); break;
        case ScreenMatchMode::ByOrientation:
            // A 900 × 1800 screen with portraitWidth 450 gives 2, so the canvas is 450 × 900
            // units; Expand would give about 0.7 there.
            f = screen.y > screen.x && portraitWidth > 0 ? screen.x / portraitWidth : std::min(wide, high);
            break;
        case ScreenMatchMode::MatchWidthOrHeight: {
            const float t = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
            // Blending logarithms makes opposite ratios cancel: 2 and 0.5 at t = 0.5 give 1, where
            // a plain average gives 1.25.
            f = std::exp2(std::log2(wide) * (1 - t) + std::log2(high) * t);
            break;
        }
    }
    // Callers divide by the factor, so an overflow to infinity, an underflow to 0 or a NaN blend
    // falls back to 1.
    return std::isfinite(f) && f > 0 ? f : 1;
}

float canvasScaleOf(const Transform& t, Vector2 screen) {
    const Transform* top = nullptr;
    // Climbs the same chain as screenRectFor, so both find the same scaler. A plain Transform
    // leaves top null and gets 1.
    for (const Transform* p = &t; p && dynamic_cast<const RectTransform*>(p); p = p->parent()) top = p;
    if (!top) return 1;
    const auto* scaler = top->gameObject().getComponent<CanvasScaler>();
    return scaler && scaler->enabled() ? scaler->scaleFactor(screen) : 1.0f;
}

Rect RectTransform::layoutIn(Rect parent, bool portrait) const {
    Vector2 anchorMin = m_anchorMin, anchorMax = m_anchorMax, size = m_sizeDelta, pivot = m_pivot,
            position = m_anchoredPosition;
    if (portrait)
        if (const auto* p = gameObject().getComponent<PortraitRect>(); p && p->enabled()) {
            anchorMin = p->anchorMin;
            anchorMax = p->anchorMax;
            size = p->sizeDelta;
            pivot = p->pivot;
            if (p->usePosition) position = p->anchoredPosition;
        }
    // Anchors are fractions of the parent: equal ones give a point, 0 and 1 its full extent.
    const float left = parent.x + parent.width * anchorMin.x, right = parent.x + parent.width * anchorMax.x;
    const float bottom = parent.y + parent.height * anchorMin.y, top = parent.y + parent.height * anchorMax.y;
    // The size adds to the anchored span, so it is the whole width at a point anchor and a margin
    // on a stretched one.
    const float width = right - left + size.x, height = top - bottom + size.y;
    // In a parent 1280 wide, with anchors and pivot 0.5, size 100 and position 20, the pivot lands
    // at 660 and the left edge at 610.
    const float pivotX = left + (right - left) * pivot.x + position.x;
    const float pivotY = bottom + (top - bottom) * pivot.y + position.y;
    return {pivotX - width * pivot.x, pivotY - height * pivot.y, width, height};
}

Rect RectTransform::rectFor(Vector2 screen) const {
    const Rect s = screenRectFor(screen);
    return {-m_pivot.x * s.width, -m_pivot.y * s.height, s.width, s.height};
}

// rectFor keeps the size but not the place on screen, so an object that merely moves with its
// anchors counts as unchanged. Without a RectTransform any change of screen size counts.
bool rectChangedWithScreen(const GameObject& object) {
    const Vector2 before{static_cast<float>(Screen::previousWidth()), static_cast<float>(Screen::previousHeight())};
    const Vector2 now{static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
    if (auto* rt = dynamic_cast<const RectTransform*>(&object.transform()))
        return !(rt->rectFor(before) == rt->rectFor(now));
    return !(before == now);
}

}  // namespace engine

namespace engine::detail {

// The layout fields, added to the RectTransform the interface classes register.
void registerRectTransformLayout(PropertyRegistry& r) {
    r.add<RectTransform>("RectTransform", "Transform")
        .property("anchorMin", &RectTransform::anchorMin, &RectTransform::setAnchorMin)
        .property("anchorMax", &RectTransform::anchorMax, &RectTransform::setAnchorMax)
        .property("pivot", &RectTransform::pivot, &RectTransform::setPivot);
}

}  // namespace engine::detail

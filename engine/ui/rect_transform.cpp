#include "engine/ui/rect_transform.h"

#include <vector>

#include "engine/core/property_registry.h"
#include "engine/core/world.h"
#include "engine/device/screen.h"

namespace engine {

std::unique_ptr<Transform> makeRectTransform() { return std::make_unique<RectTransform>(); }

GameObject& createUIObject(std::string name, Transform* parent) {
    return World::current().createObject(std::move(name), parent, true);
}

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
    for (const RectTransform* t = this; t; t = dynamic_cast<const RectTransform*>(t->parent())) chain.push_back(t);
    Rect r{0, 0, screen.x, screen.y};
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) r = (*it)->layoutIn(r);
    return r;
}

Rect RectTransform::layoutIn(Rect parent) const {
    const float left = parent.x + parent.width * m_anchorMin.x, right = parent.x + parent.width * m_anchorMax.x;
    const float bottom = parent.y + parent.height * m_anchorMin.y, top = parent.y + parent.height * m_anchorMax.y;
    const float width = right - left + m_sizeDelta.x, height = top - bottom + m_sizeDelta.y;
    const float pivotX = left + (right - left) * m_pivot.x + m_anchoredPosition.x;
    const float pivotY = bottom + (top - bottom) * m_pivot.y + m_anchoredPosition.y;
    return {pivotX - width * m_pivot.x, pivotY - height * m_pivot.y, width, height};
}

Rect RectTransform::rectFor(Vector2 screen) const {
    const Rect s = screenRectFor(screen);
    return {-m_pivot.x * s.width, -m_pivot.y * s.height, s.width, s.height};
}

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

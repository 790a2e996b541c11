#pragma once
// A transform with a rectangle, for interface objects.

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/math.h"

namespace engine {

/// A transform with a rectangle, for interface objects. Created by
/// World::createObject(name, parent, true) or createUIObject.
class RectTransform : public Transform {
public:
    Vector2 anchoredPosition() const { return m_anchoredPosition; }
    void setAnchoredPosition(Vector2 p) { m_anchoredPosition = p; }
    Vector2 sizeDelta() const { return m_sizeDelta; }
    void setSizeDelta(Vector2 s) { m_sizeDelta = s; }
    std::string typeName() const override { return "RectTransform"; }

private:
    Vector2 m_anchoredPosition;
    Vector2 m_sizeDelta{100, 100};
};

/// Creates an interface object (with a RectTransform) in the current world.
GameObject& createUIObject(std::string name, Transform* parent = nullptr);

}  // namespace engine

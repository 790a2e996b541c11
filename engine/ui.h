#pragma once
// The user-interface toolkit: plain data components that present/ draws.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/behaviour.h"
#include "engine/math.h"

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

class Sprite {
public:
    std::string name;
    int width = 0, height = 0;
};

class Graphic : public Behaviour {
public:
    Color color = Color::white();
};

class Image : public Graphic {
public:
    enum class Type { Simple, Filled };
    Type type = Type::Simple;
    const Sprite* sprite = nullptr;
    bool preserveAspect = false;

    float fillAmount() const { return m_fillAmount; }
    /// Clamped to 0..1.
    void setFillAmount(float amount);

private:
    float m_fillAmount = 1;
};

class Text : public Graphic {
public:
    std::string text;
    int fontSize = 14;
};

/// A clickable button. Clicks run the bindings in order; a binding names an
/// operation of a behaviour, as scenes bind buttons to public operations.
class Button : public Behaviour {
public:
    struct Binding {
        Ref<Behaviour> target;
        std::string operation;
        std::optional<std::string> argument;
    };
    bool interactable = true;
    std::vector<Binding> onClick;
    /// Extra code-side listeners, run after the bindings.
    std::vector<std::function<void()>> listeners;

    void bind(Behaviour& target, std::string operation, std::optional<std::string> argument = std::nullopt) {
        onClick.push_back({Ref<Behaviour>(target), std::move(operation), std::move(argument)});
    }
    /// Runs the bindings when the button is interactable and active; returns whether it clicked.
    bool click();
};

class CanvasGroup : public Behaviour {
public:
    float alpha = 1;
};

}  // namespace engine

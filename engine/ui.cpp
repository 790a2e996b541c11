/*
 * Creates interface objects in the current world, limits an image's fill and carries a button
 * click through. A click first passes the interactable and active gate, then calls each binding's
 * operation by name, then the listeners.
 */
#include "engine/ui.h"

#include <algorithm>

#include "engine/log.h"
#include "engine/world.h"

namespace engine {

std::unique_ptr<Transform> makeRectTransform() { return std::make_unique<RectTransform>(); }

GameObject& createUIObject(std::string name, Transform* parent) {
    return World::current().createObject(std::move(name), parent, true);
}

void Image::setFillAmount(float amount) { m_fillAmount = std::clamp(amount, 0.0f, 1.0f); }

bool Button::click() {
    if (!interactable || !isActiveAndEnabled()) return false;
    // Copy: a binding may rebuild this button's scene.
    std::vector<Binding> bindings = onClick;
    // Taken before any binding runs, so a listener that a binding adds is first heard on the next
    // click.
    std::vector<std::function<void()>> extra = listeners;
    for (const Binding& b : bindings) {
        Behaviour* target = b.target.get();
        if (!target) {
            // A dead target costs only its own binding: the rest still run and the click still
            // returns true.
            Log::error("Button " + name() + ": the target of " + b.operation + " is gone");
            continue;
        }
        if (b.argument)
            target->callOperation(b.operation, std::string_view(*b.argument));
        else
            target->callOperation(b.operation);
    }
    for (auto& f : extra) f();
    return true;
}

}  // namespace engine

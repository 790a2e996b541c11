/*
 * Runs a button click: the gate, the tap sound, the bindings by operation name, then the
 * listeners. The result tells whether the gate let the click through, not whether any binding
 * found its target.
 */
#include "engine/ui/button.h"

#include "engine/audio/sound.h"
#include "engine/core/log.h"

namespace engine {

bool Button::click() {
    if (!interactable || !isActiveAndEnabled()) return false;
    // Played ahead of the bindings, so it sounds even when every target is gone.
    sound::flat(clickSound, 0.8f, 1, AudioGroup::Interface, name());
    // Copy: a binding may rebuild this button's scene.
    std::vector<Binding> bindings = onClick;
    std::vector<std::function<void()>> extra = listeners;
    for (const Binding& b : bindings) {
        Behaviour* target = b.target.get();
        if (!target) {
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

#pragma once
// A clickable button bound to operations by name.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/handle.h"

namespace engine {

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
    /// The clip a click plays (interface group); empty: silent.
    std::string clickSound = "ui_tap";
    std::vector<Binding> onClick;
    /// Extra code-side listeners, run after the bindings.
    std::vector<std::function<void()>> listeners;

    void bind(Behaviour& target, std::string operation, std::optional<std::string> argument = std::nullopt) {
        onClick.push_back({Ref<Behaviour>(target), std::move(operation), std::move(argument)});
    }
    /// Runs the bindings when the button is interactable and active; returns whether it clicked.
    bool click();
};

}  // namespace engine

#pragma once
// Shows or hides an object from a button binding: content binds a button to
// `Show`, `Hide` or `Toggle` (a menu panel that goes when play is pressed).

#include <span>

#include "engine/core/behaviour.h"
#include "engine/core/handle.h"

namespace engine {

class ActiveSwitch : public Behaviour {
public:
    /// The object switched; unset switches this behaviour's own object.
    Ref<GameObject> target;

    void Show() { set(true); }
    void Hide() { set(false); }
    void Toggle();

    std::span<const Operation> operations() const override;

private:
    GameObject* subject() const;
    void set(bool active);
};

}  // namespace engine

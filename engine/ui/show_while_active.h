#pragma once
// Keeps another object shown exactly while this one is active: content puts it
// on an object that some code shows and hides (the mission's fade image) so a
// second one (the mission's display) follows it, whichever way it was shown.

#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/handle.h"

namespace engine {

class ShowWhileActive : public Behaviour {
public:
    Ref<GameObject> target;

    void OnEnable() override { set(true); }
    void OnDisable() override { set(false); }

private:
    void set(bool active) {
        if (GameObject* t = target.get(); t && t != &gameObject()) t->setActive(active);
    }
};

/// Hides its targets each time this object is shown: the mission's fade image puts the menu's
/// dialogs (the daily popup, the rate dialog) away as a mission starts, however it was started.
class HideWhenShown : public Behaviour {
public:
    std::vector<Ref<GameObject>> targets;

    void OnEnable() override {
        for (auto& ref : targets)
            if (GameObject* t = ref.get(); t && t != &gameObject()) t->setActive(false);
    }
};

}  // namespace engine

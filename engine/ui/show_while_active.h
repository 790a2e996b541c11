#pragma once
// Keeps another object shown exactly while this one is active: content puts it
// on an object that some code shows and hides (the mission's fade image) so a
// second one (the mission's display) follows it, whichever way it was shown.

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

}  // namespace engine

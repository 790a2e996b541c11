/*
 * Switches one object on or off through operations called by name. Every operation ends in
 * setActive on the object subject() picks, looked up afresh at each call.
 */
#include "engine/ui/active_switch.h"

namespace engine {

std::span<const Operation> ActiveSwitch::operations() const {
    // Static because the returned span only points at the array, which must outlive the call.
    static const Operation ops[] = {
        op<&ActiveSwitch::Show>("Show"),
        op<&ActiveSwitch::Hide>("Hide"),
        op<&ActiveSwitch::Toggle>("Toggle"),
    };
    return ops;
}

GameObject* ActiveSwitch::subject() const {
    GameObject* t = target.get();
    return t ? t : &gameObject();
}

void ActiveSwitch::set(bool active) { subject()->setActive(active); }

void ActiveSwitch::Toggle() {
    GameObject* s = subject();
    s->setActive(!s->activeSelf());
}

}  // namespace engine

#pragma once
// A keyboard toggle: each press of `key` flips `target` on or off, once per
// press however long the key is held.

#include "engine/core/behaviour.h"
#include "engine/device/input.h"

class GameObjectByButton : public engine::Behaviour {
public:
    void Update() override;

private:
    static const bool s_registered;
    engine::KeyCode key = engine::KeyCode::None;
    engine::Ref<engine::GameObject> target;
};

#pragma once
// The minimap camera: follows the hero over the ground at its own height.

#include "engine/core/behaviour.h"

class minimap : public engine::Behaviour {
public:
    /// Followed in world x and z; nothing moves while it is unset or destroyed.
    engine::Ref<engine::Transform> player;

    void LateUpdate() override;
};

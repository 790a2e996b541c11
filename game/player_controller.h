#pragma once
// The hero's anchor points and aiming point, published for the mission
// manager and the pages.

#include "engine/core/behaviour.h"
#include "engine/core/statics.h"

class PlayerController : public engine::Behaviour {
public:
    static inline engine::Static<engine::Ref<PlayerController>> mee{};

    /// Where the snow-storm effect appears.
    engine::Ref<engine::GameObject> playerFrontPosition;
    /// The aiming point: hidden when the hero is created, shown by a mission.
    engine::Ref<engine::GameObject> shooterPoint;
    /// Where the ring effect appears.
    engine::Ref<engine::Transform> ringPosition;

    void Awake() override;
};

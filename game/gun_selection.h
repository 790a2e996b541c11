#pragma once
// Publishes the weapon and equipment window of the running mission.

#include "engine/core/behaviour.h"
#include "engine/core/statics.h"

class GunSelection : public engine::Behaviour {
public:
    static inline engine::Static<engine::Ref<GunSelection>> mee{};

    engine::Ref<engine::GameObject> equipmentWindow;

    void Awake() override;
};

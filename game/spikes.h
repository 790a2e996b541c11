#pragma once
// The spikes: a trigger hazard that defeats enemies with the mission
// manager's BlackholeMaterial and catches cars and props in a whirl around
// `centerObject` (game/hazard_trigger.h, game/rotate_around.h).

#include "engine/core/statics.h"
#include "game/hazard_trigger.h"

class Spikes : public HazardTrigger {
public:
    /// The most recently created spikes; absent once that one is destroyed,
    /// which stops every whirl around spikes.
    static inline engine::Static<engine::Ref<Spikes>> mee{};

    /// The centre of the whirl.
    engine::Ref<engine::GameObject> centerObject;

    Spikes();
    void Awake() override;
};

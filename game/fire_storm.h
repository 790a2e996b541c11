#pragma once
// The fire storm: a trigger hazard that defeats enemies and paints cars and
// props with the mission manager's fireMaterial (game/hazard_trigger.h).

#include "engine/core/statics.h"
#include "game/hazard_trigger.h"

class FireStorm : public HazardTrigger {
public:
    /// The most recently created fire storm.
    static inline engine::Static<engine::Ref<FireStorm>> mee{};

    FireStorm();
    void Awake() override;
};

#pragma once
// The hurricane: catches cars and props in a whirl around `centerObject`, as
// the spikes do, but leaves enemies alone and never switches itself off.

#include "engine/core/behaviour.h"
#include "engine/core/statics.h"

class Harricane : public engine::Behaviour {
public:
    /// The most recently created hurricane; absent once that one is destroyed,
    /// which stops every whirl around hurricanes.
    static inline engine::Static<engine::Ref<Harricane>> mee{};

    /// The centre of the whirl.
    engine::Ref<engine::GameObject> centerObject;

    void Awake() override;
    /// The spikes' car rule, then their prop rule.
    void OnTriggerEnter(engine::Collider& other) override;
    /// The spikes' prop rule for a "Props" object.
    void OnCollisionEnter(engine::Collision& collision) override;
};

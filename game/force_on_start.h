#pragma once
// Gives its object's rigid body one push when it starts: a world-space force,
// then a force in the body's own axes, both acting for one physics step.

#include "engine/core/behaviour.h"
#include "engine/core/math.h"

class ForceOnStart : public engine::Behaviour {
public:
    void Start() override;

private:
    static const bool s_registered;
    engine::Vector3 force;
    engine::Vector3 relativeForce;
};

#pragma once
// The blast: counts what enters it, sends the crowd fast-walking on its own
// first contact, and makes props (mass 100) and "Box_Collider" objects
// (default mass) into rigid bodies. It pushes nothing itself.

#include "engine/core/behaviour.h"

class BlastParticles : public engine::Behaviour {
public:
    /// Logs "coooool <count>"; the first contact calls M_GameManager::walkFast.
    void OnTriggerEnter(engine::Collider& other) override;
    /// Contacts of this blast so far.
    int contacts() const { return i; }

private:
    friend struct BlastParticlesFields;
    int i = 0;
};

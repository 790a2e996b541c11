#pragma once
// The whirl of a caught car or prop. Every frame, for the newest spikes and
// then the newest hurricane while each exists: the object turns about the
// vertical line through that hazard's centre by 40 degrees per second
// (clockwise seen from above) and moves at most 2 units per second towards
// the centre, stopping on it. With neither hazard it stays still. It is never
// removed: a caught object whirls again around every later spikes or hurricane.

#include "engine/core/behaviour.h"

class RotateAround : public engine::Behaviour {
public:
    /// Marks the car controller on this object (if any) as whirling.
    void Start() override;
    void Update() override;
};

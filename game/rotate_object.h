#pragma once
// Turns its object about its own up axis at 15 degrees per second of game time.

#include "engine/core/behaviour.h"

class RotateObject : public engine::Behaviour {
public:
    void Update() override;
};

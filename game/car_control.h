#pragma once
// Joystick driving: every physics step the named axes "Horizontal" and
// "Vertical" steer and drive the car movement on the same object.

#include "engine/core/behaviour.h"
#include "kits/traffic/car_movement.h"

class CarControl : public engine::Behaviour {
public:
    void Awake() override;
    void FixedUpdate() override;

private:
    static const bool s_registered;
    engine::Ref<kits::traffic::CarMovement> m_Car;
};

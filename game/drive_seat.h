#pragma once
// The hero at the wheel of the drivable car. When the car is brought out (key
// C shows its object) it stops beside the hero, the hero gets in: hidden, his
// motor off (so the axes drive only the car, through CarControl), and the
// player's camera follows the car from a little further back. When the car is
// put away again (C hides it) the hero gets out beside where it stood, seen and
// moving again, and the camera is his.

#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/handle.h"
#include "engine/render/renderer.h"

namespace kits::shooter {
class HeroMotor;
class ThirdPersonCamera;
}  // namespace kits::shooter

class DriveSeat : public engine::Behaviour {
public:
    /// Metres to the hero's right the car stops at, and the hero gets out at (to the car's left).
    float sideOffset = 3;
    /// The camera's distance and height while driving.
    float cameraDistance = 8;
    float cameraHeight = 2.5f;

    /// Whether the hero sits in this car.
    bool driven() const { return m_driven; }

    void OnEnable() override;
    void OnDisable() override;

private:
    kits::shooter::ThirdPersonCamera* camera(kits::shooter::HeroMotor& motor) const;
    bool m_driven = false;
    engine::Ref<kits::shooter::HeroMotor> m_motor;
    std::vector<engine::Ref<engine::Renderer>> m_hidden;
    float m_distance = 0, m_height = 0;
};

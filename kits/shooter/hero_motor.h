#pragma once
// The hero's motor: moves the hero's CharacterController from the player's
// input (kits/input/axes.h) once a frame, in Update.
//  - "Horizontal"/"Vertical" move the hero relative to the camera's yaw
//    (`cameraTransform`), or to the hero's own facing when no camera is set;
//    "Run" held while moving runs at `runSpeed` and spends stamina, which
//    comes back at `staminaRegen` per second while "Run" is not held; with no
//    stamina left the hero walks.
//  - "Jump" pressed while grounded jumps; gravity pulls at `gravity` m/s².
//  - Aim: with an aim point standing (Pointer::setAimPoint) the hero turns to
//    face it and shots go toward it; otherwise "MouseX" turns the hero and
//    shots go toward `aimMarker` (the aiming point object in front of the
//    hero) or straight ahead. "Fire" fires the WeaponHolder, "Reload" reloads.
//  - The animator below the hero gets "speed" (metres per second over the
//    ground), "isGrounded", and the trigger "shoot" for each shot.
//  - A dead hero (its Health) does not move or shoot.
// Publishes itself in `instance` when it is created. `reinitialise()` refills
// health (the hero's Health fills on start) and stamina and resets the ground,
// jump and collision state.

#include "engine/core/behaviour.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/statics.h"

namespace engine {
class Transform;
class CharacterController;
}  // namespace engine

namespace kits::shooter {

class HeroMotor : public engine::Behaviour {
public:
    static inline engine::Static<engine::Ref<HeroMotor>> instance{};

    float walkSpeed = 3.5f;
    float runSpeed = 6.5f;
    float jumpSpeed = 5.5f;
    float gravity = 20;
    float maxStamina = 100;
    /// Stamina spent per second of running.
    float staminaDrain = 20;
    /// Stamina regained per second while not running.
    float staminaRegen = 12;
    /// Degrees per second the hero turns toward an aim point.
    float turnSpeed = 720;
    /// The camera whose yaw "forward" follows; unset: the hero's facing.
    engine::Ref<engine::Transform> cameraTransform;
    /// The aiming point object in front of the hero (shots go toward it).
    engine::Ref<engine::Transform> aimMarker;

    float stamina() const { return m_stamina; }
    bool grounded() const { return m_grounded; }
    bool jumping() const { return m_jumping; }
    bool colliding() const { return m_colliding; }
    bool running() const { return m_running; }
    /// The world directions "Vertical" and "Horizontal" move along this frame (flat, unit length).
    engine::Vector3 moveForward() const;
    engine::Vector3 moveRight() const;

    void reinitialise();

    void Awake() override;
    void Start() override;
    void Update() override;
    std::span<const engine::Operation> operations() const override;

protected:
    float m_stamina = 100;
    bool m_grounded = true;
    bool m_jumping = false;
    bool m_colliding = false;
    bool m_running = false;
    bool m_jumpHeld = false;
    float m_verticalSpeed = 0;
    float m_stride = 0;  // metres walked since the last footstep
    bool m_leftFoot = false;
    engine::CharacterController* controller() const;
};

}  // namespace kits::shooter

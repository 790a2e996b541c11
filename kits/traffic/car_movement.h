#pragma once
// A car's drive: four raycast wheels on the Rigidbody of the car's root.
//
// Every physics step each wheel casts a ray down from its mount (car axes:
// x right, y up, z forward) through the suspension's travel and the wheel's
// radius. A wheel that finds ground pushes the body up with a spring and a
// damper and grips it: it stops sliding sideways (up to the friction its load
// gives), drives, brakes and rolls. Front wheels steer.
//
// Inputs, as the caller's joystick or AI gives them with Move():
//   accel      0..1 drives forward (negative values are clamped away from the drive)
//   footbrake  -1..0: brakes while the car rolls forward; once nearly stopped it
//              reverses (so one stick both brakes and backs up); positive is ignored
//   handbrake  0..1 locks the rear wheels and loosens their side grip
//   steering   -1 (left) .. 1 (right), times maxSteerAngle
// The wheels use the latest inputs at this component's own FixedUpdate; a
// controller whose FixedUpdate runs first (created first) gives them the same step.
// A car caught by a whirl (its CarController's isRotateScriptAttached) is
// carried, not driven: its body turns kinematic, so it goes where the whirl
// puts it and stays there after, gathering no speed from gravity on the way.
// A car knocked out of the world (50 m below where it woke) is put to rest so.
// A car that has not moved since its last rays (a parked or queueing car) and
// stood on static ground reuses them: a street of waiting cars casts nothing.

#include <array>

#include "engine/core/behaviour.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/physics/rigidbody.h"
#include "kits/traffic/car_controller.h"

namespace kits::traffic {

class CarMovement : public engine::Behaviour {
public:
    /// Total drive force at full throttle (newtons) and the top speed it stops at (m/s).
    float maxMotorForce = 9000;
    float topSpeed = 22;
    float reverseSpeed = 5;
    /// Total braking force of the foot brake and of the hand brake (on the rear wheels).
    float maxBrakeForce = 16000;
    float handBrakeForce = 9000;
    /// Front wheels' angle at full steering, degrees.
    float maxSteerAngle = 32;
    /// Wheel mounts in car axes: half the track (x), mount height (y), half the wheelbase (z).
    engine::Vector3 wheelMount{0.8f, -0.25f, 1.35f};
    float wheelRadius = 0.35f;
    /// Suspension travel below the mount, spring (N/m) and damper (N s/m) per wheel.
    float suspensionTravel = 0.3f;
    float springRate = 35000;
    float damperRate = 4500;
    /// Friction coefficient of the tyres; the hand brake keeps this share of the rear side grip.
    float grip = 1.2f;
    float handBrakeGrip = 0.35f;

    void Awake() override;
    void FixedUpdate() override;

    /// Takes one step's inputs (ranges above). Values outside are clamped; NaN reads 0.
    void Move(float accel, float footbrake, float handbrake, float steering);

    /// The inputs of the latest Move, clamped; all 0 before the first.
    float lastAccel() const { return m_accel; }
    float lastFootbrake() const { return m_footbrake; }
    float lastHandbrake() const { return m_handbrake; }
    float lastSteering() const { return m_steering; }
    /// How many times Move was called.
    int moves() const { return m_moves; }

    /// Speed along the car's forward axis as of the last step (m/s, negative backing up).
    float forwardSpeed() const;
    /// Wheels that touched ground in the last step (0..4).
    int wheelsOnGround() const { return m_grounded; }
    /// Rays cast so far: a car standing still on static ground reuses its last ones.
    long long raysCast() const { return m_rays; }

private:
    void drive(engine::Rigidbody& body);

    engine::Ref<engine::Rigidbody> m_body;
    engine::Ref<CarController> m_controller;
    float m_accel = 0, m_footbrake = 0, m_handbrake = 0, m_steering = 0;
    int m_moves = 0;
    int m_grounded = 0;
    long long m_rays = 0;
    // The last rays, and where the car stood when it cast them.
    struct Contact {
        bool ground = false;
        bool still = false;  // on a static collider, which stays where it is
        float distance = 0;
    };
    std::array<Contact, 4> m_contacts{};
    bool m_cached = false;
    float m_startHeight = 0;
    engine::Vector3 m_castFrom;
    engine::Quaternion m_castTurn;
};

}  // namespace kits::traffic

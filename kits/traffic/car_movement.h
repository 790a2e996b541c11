#pragma once
// A car's drive: takes acceleration, foot-brake, hand-brake and steering
// inputs. For now it keeps the latest inputs; the wheels come later.

#include "engine/core/behaviour.h"

namespace kits::traffic {

class CarMovement : public engine::Behaviour {
public:
    /// Takes one step's inputs: accel and footbrake in -1..1, handbrake 0..1,
    /// steering -1 (left) to 1 (right). Values outside are clamped.
    void Move(float accel, float footbrake, float handbrake, float steering);

    /// The inputs of the latest Move, clamped; all 0 before the first.
    float lastAccel() const { return m_accel; }
    float lastFootbrake() const { return m_footbrake; }
    float lastHandbrake() const { return m_handbrake; }
    float lastSteering() const { return m_steering; }
    /// How many times Move was called.
    int moves() const { return m_moves; }

private:
    float m_accel = 0, m_footbrake = 0, m_handbrake = 0, m_steering = 0;
    int m_moves = 0;
};

}  // namespace kits::traffic

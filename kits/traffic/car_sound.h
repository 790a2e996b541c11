#pragma once
// A car's sounds: the engine's loop, played faster as the car goes faster,
// tyres squealing when it brakes hard, a crunch when it hits something, and
// the horn (`honk`, which the traffic sounds when a car has stood behind
// something in its lane). CarMovement gives every car one.

#include <string>

#include "engine/audio/audio_source.h"
#include "engine/core/behaviour.h"
#include "engine/core/handle.h"

namespace kits::traffic {

class CarMovement;

class CarSound : public engine::Behaviour {
public:
    std::string engineSound = "car_engine";
    std::string hornSound = "car_horn";
    std::string brakeSound = "car_brake";
    std::string crashSound = "car_crash";
    /// The engine's pitch at a standstill and the speed (m/s) that doubles it.
    float idlePitch = 0.75f;
    float speedForDouble = 14;

    void honk();

    void Awake() override;
    void Start() override;
    void FixedUpdate() override;
    void OnCollisionEnter(engine::Collision& collision) override;
    std::string typeName() const override { return "CarSound"; }
    std::span<const engine::Operation> operations() const override;

private:
    engine::Ref<engine::AudioSource> m_engine;
    engine::Ref<CarMovement> m_car;
    float m_lastSpeed = 0;
    double m_nextBrake = 0, m_nextCrash = 0, m_nextHorn = 0;
};

}  // namespace kits::traffic

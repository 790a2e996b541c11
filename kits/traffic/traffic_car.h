#pragma once
// Traffic AI: drives the CarMovement on its object along the waypoint graph.
//
// Each physics step it steers toward `target`, takes the next node when within
// `reachRadius`, keeps `cruiseSpeed` (less in sharp turns) and looks ahead:
// every `sensePeriod` steps a sphere cast from the front bumper along the car's
// forward axis finds the nearest solid thing in its lane. Closer than
// `stopDistance` the car stops and holds on the hand brake; between that and
// `lookAhead` its speed falls off with the gap, so a queue keeps its distance.
// A node whose traffic light is red (Waypoint::open) stops it at the line the
// same way, and so does a green one while the lane beyond the crossing has no
// room for it (`crossingRoom`), so queues never block the other road. A car
// stuck inside a crossing for `patience` seconds (two turning cars each waiting
// for the other) edges on slowly for a moment, blind ahead, and unlocks it.

#include <cstdint>

#include "engine/core/behaviour.h"
#include "engine/core/handle.h"
#include "kits/traffic/car_movement.h"
#include "kits/traffic/waypoint.h"

namespace kits::traffic {

class TrafficCar : public engine::Behaviour {
public:
    /// The node the car drives to (scene); none: the car stands on its brakes.
    engine::Ref<Waypoint> target;
    float cruiseSpeed = 9;
    float reachRadius = 3.5f;
    float lookAhead = 22;
    float stopDistance = 4;
    /// Free lane a car needs beyond a light's line before it enters the crossing.
    float crossingRoom = 18;
    /// Seconds a car stuck inside a crossing waits before it edges on (see FixedUpdate).
    float patience = 5;
    /// Half the car's length from its root, where the look-ahead starts, and the sweep's radius.
    float frontOffset = 2.3f;
    float senseRadius = 0.6f;
    /// Height of the sweep's centre above the car's root.
    float senseHeight = 0.3f;
    int sensePeriod = 4;
    /// Picks this car's turns (see Waypoint::pick).
    int seed = 0;

    void Awake() override;
    void FixedUpdate() override;

    /// Distance to what the last look-ahead found in front (infinite when nothing).
    float obstacleDistance() const { return m_obstacle; }
    /// Nodes reached so far.
    int reached() const { return static_cast<int>(m_visits); }

private:
    void sense();

    engine::Ref<CarMovement> m_car;
    float m_obstacle;
    std::uint32_t m_visits = 0;
    bool m_inCrossing = false;
    float m_waited = 0;
    float m_stuckFor = 0;  // seconds stood behind something in the lane (the horn)
    double m_edgeUntil = -1;
    int m_step = 0;
};

}  // namespace kits::traffic

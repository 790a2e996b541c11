#pragma once
// A navigation agent: walks its object towards a destination along a grid path
// around static colliders (engine/nav/navigation.h), at `speed` metres per
// second of game time, on the floor height it stands on. It stops when the
// way left is within `stoppingDistance`, while `isStopped` is set, and while
// the speed is 0. It turns to face the way it walks.

#include <vector>

#include "engine/core/enableable.h"
#include "engine/core/math.h"

namespace engine {

class Navigation;

class NavMeshAgent : public Enableable {
public:
    float speed() const { return m_speed; }
    /// Negative or non-finite speeds are an error line and change nothing.
    void setSpeed(float speed);
    float stoppingDistance() const { return m_stoppingDistance; }
    void setStoppingDistance(float distance);
    bool isStopped() const { return m_isStopped; }
    void setIsStopped(bool stopped) { m_isStopped = stopped; }
    bool updateRotation() const { return m_updateRotation; }
    void setUpdateRotation(bool update) { m_updateRotation = update; }

    /// Plans a path now. Returns false (and keeps still) when no way exists or
    /// the agent is not live. A destination within half a metre of the last
    /// planned one keeps the path and moves only its end, so chasing a moving
    /// target each frame stays cheap.
    bool setDestination(Vector3 destination);
    Vector3 destination() const { return m_destination; }
    bool hasPath() const { return !m_corners.empty(); }
    /// Length of the way left along the path (0 without one).
    float remainingDistance() const;
    /// Corners still ahead, the last being the destination.
    const std::vector<Vector3>& path() const { return m_corners; }
    void resetPath() { m_corners.clear(); }
    /// Moves the agent at once and drops its path.
    void warp(Vector3 position);
    /// Velocity of the last frame's move.
    Vector3 velocity() const { return m_velocity; }

    std::string typeName() const override { return "NavMeshAgent"; }

protected:
    void onEnabled() override;
    void onDisabled() override;

private:
    friend class Navigation;
    void advance(float deltaTime);
    /// The velocity its path asks for this frame (zero when it stands).
    Vector3 desiredVelocity(float deltaTime) const;
    /// Takes the crowd's step to `to` instead of its own and plans the rest again.
    void steer(Vector3 to, float deltaTime);
    float m_speed = 3.5f;
    float m_stoppingDistance = 0;
    bool m_isStopped = false;
    bool m_updateRotation = true;
    Vector3 m_destination;
    Vector3 m_plannedFor;
    std::vector<Vector3> m_corners;
    Vector3 m_velocity;
    Navigation* m_navigation = nullptr;
};

}  // namespace engine

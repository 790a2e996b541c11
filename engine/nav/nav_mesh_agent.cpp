/*
 * Keeps one agent's path as a list of corners still ahead and moves its object along them on the
 * ground plane, leaving its height alone. setDestination() fills the list through Navigation.
 * After that a frame's move comes either from advance(), which walks the corners itself, or from
 * steer(), which takes a position chosen elsewhere, with desiredVelocity() as the agent's wish.
 * The Navigation pointer is set in onEnabled(), and planning fails until then.
 */
#include "engine/nav/nav_mesh_agent.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/nav/navigation.h"

namespace engine {

namespace {

float flatDistance(Vector3 a, Vector3 b) { return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.z - b.z) * (a.z - b.z)); }

}  // namespace

void NavMeshAgent::setSpeed(float speed) {
    // isfinite() is needed for NaN, which would pass the comparison with 0.
    if (!std::isfinite(speed) || speed < 0) {
        Log::error("NavMeshAgent on \"" + name() + "\": speed must be 0 or more");
        return;
    }
    m_speed = speed;
}

void NavMeshAgent::setStoppingDistance(float distance) {
    if (!std::isfinite(distance) || distance < 0) {
        Log::error("NavMeshAgent on \"" + name() + "\": stopping distance must be 0 or more");
        return;
    }
    m_stoppingDistance = distance;
}

bool NavMeshAgent::setDestination(Vector3 destination) {
    if (!finite(destination)) {
        Log::error("NavMeshAgent on \"" + name() + "\": destination must be finite");
        return false;
    }
    if (!isLive() || !m_navigation) return false;
    m_destination = destination;
    Vector3 here = transform().position();
    // Measured from the last planned goal, not the last requested one, so small moves add up: a
    // target moving 0.2 a call is followed cheaply at 0.2 and 0.4, and planned again at 0.6.
    if (!m_corners.empty() && flatDistance(destination, m_plannedFor) < 0.5f) {
        m_corners.back() = {destination.x, here.y, destination.z};
        return true;
    }
    m_plannedFor = destination;
    std::vector<Vector3> corners = m_navigation->findPath(here, {destination.x, here.y, destination.z});
    // m_plannedFor is already the new goal here, but the cleared corners make the next call plan
    // again.
    if (corners.empty()) {
        m_corners.clear();
        return false;
    }
    corners.erase(corners.begin());  // where the agent stands
    for (Vector3& c : corners) c.y = here.y;
    m_corners = std::move(corners);
    return true;
}

float NavMeshAgent::remainingDistance() const {
    if (m_corners.empty()) return 0;
    Vector3 at = transform().position();
    float total = 0;
    for (Vector3 c : m_corners) {
        total += flatDistance(at, c);
        at = c;
    }
    return total;
}

void NavMeshAgent::warp(Vector3 position) {
    transform().setPosition(position);
    m_corners.clear();
    m_velocity = {};
}

void NavMeshAgent::advance(float deltaTime) {
    // Cleared first, so an agent that stands still reports no velocity.
    m_velocity = {};
    if (m_corners.empty() || m_isStopped || m_speed <= 0 || !(deltaTime > 0)) return;
    float left = remainingDistance();
    // At speed 3.5 and a step of 0.1 the budget is 0.35. With 1.2 left and a stopping distance of
    // 1 it is only 0.2.
    float budget = std::min(m_speed * deltaTime, left - m_stoppingDistance);
    if (budget <= 0) return;
    Transform& t = transform();
    Vector3 start = t.position();
    Vector3 at = start;
    // One step may pass several corners: with 0.35 to spend and a corner 0.2 away, 0.15 goes
    // towards the next.
    while (budget > 0 && !m_corners.empty()) {
        Vector3 target{m_corners.front().x, at.y, m_corners.front().z};
        float d = flatDistance(at, target);
        if (d <= budget) {
            at = target;
            budget -= d;
            if (m_corners.size() > 1) {
                m_corners.erase(m_corners.begin());
            } else {
                m_corners.clear();
            }
        } else {
            // Here d is greater than budget, which is above 0, so the division is sound.
            at += (target - at) * (budget / d);
            budget = 0;
        }
    }
    Vector3 moved = at - start;
    m_velocity = moved / deltaTime;
    t.setPosition(at);
    // Below about 0.00001 metres the move has no usable direction, so the old facing stays.
    if (m_updateRotation && moved.sqrMagnitude() > 1e-10f) t.setRotation(Quaternion::lookRotation({moved.x, 0, moved.z}));
}

// Uses the same guards and budget as advance() but moves nothing, and aims straight at the first
// corner.
Vector3 NavMeshAgent::desiredVelocity(float deltaTime) const {
    if (m_corners.empty() || m_isStopped || m_speed <= 0 || !(deltaTime > 0)) return {};
    float budget = std::min(m_speed * deltaTime, remainingDistance() - m_stoppingDistance);
    if (budget <= 0) return {};
    Vector3 at = transform().position();
    Vector3 to{m_corners.front().x - at.x, 0, m_corners.front().z - at.z};
    float d = to.magnitude();
    if (d <= 1e-6f) return {};
    return to * (budget / deltaTime / d);
}

void NavMeshAgent::steer(Vector3 to, float deltaTime) {
    Transform& t = transform();
    Vector3 start = t.position();
    Vector3 at{to.x, start.y, to.z};
    Vector3 moved = at - start;
    m_velocity = deltaTime > 0 ? moved / deltaTime : Vector3{};
    t.setPosition(at);
    if (m_updateRotation && moved.sqrMagnitude() > 1e-10f) t.setRotation(Quaternion::lookRotation({moved.x, 0, moved.z}));
    // The given step may leave the planned line, so the corners are found again from the new
    // position.
    if (m_corners.empty() || !m_navigation) return;
    Vector3 goal = m_corners.back();
    std::vector<Vector3> corners = m_navigation->findPath(at, {goal.x, at.y, goal.z});
    if (corners.size() < 2) return;  // no way from here: keep the old one
    corners.erase(corners.begin());
    for (Vector3& c : corners) c.y = at.y;
    // The search may shift its end slightly; putting the old goal back stops it drifting from
    // frame to frame.
    corners.back() = goal;
    m_corners = std::move(corners);
}

void NavMeshAgent::onEnabled() {
    World* world = gameObject().world();
    if (!world) return;
    m_navigation = &world->subsystem<Navigation>();
    m_navigation->agentJoined(*this);
}

// The corners are kept, so the path is still there when the agent is enabled again.
void NavMeshAgent::onDisabled() {
    if (m_navigation) m_navigation->agentLeft(*this);
    m_velocity = {};
}

}  // namespace engine

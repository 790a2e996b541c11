/*
 * Lists the enabled patrol routes so that one can be found by where it stands, and turns a route's
 * local points into world positions. Enabling adds a route and disabling removes it, so a disabled
 * route is never found.
 */
#include "kits/shooter/patrol_route.h"

#include <algorithm>

#include "engine/core/property_registry.h"
#include "engine/core/transform.h"

namespace kits::shooter {

namespace {
std::vector<const PatrolRoute*>& live() {
    static std::vector<const PatrolRoute*> list;  // main thread only, like every component
    return list;
}
}  // namespace

std::vector<engine::Vector3> PatrolRoute::worldPoints() const {
    std::vector<engine::Vector3> out;
    out.reserve(points.size());
    const engine::Matrix4x4& toWorld = transform().localToWorldMatrix();
    // Points are relative to the route's object, so moving or turning it carries the whole path
    // along.
    for (engine::Vector3 p : points) out.push_back(toWorld.multiplyPoint(p));
    return out;
}

const PatrolRoute* PatrolRoute::at(engine::Vector3 position, float within) {
    const PatrolRoute* best = nullptr;
    float bestSq = within * within;
    for (const PatrolRoute* route : live()) {
        engine::Vector3 d = route->transform().position() - position;
        float sq = d.x * d.x + d.z * d.z;
        // Height is ignored: an offset of {3, 9, 4} gives 25 and just passes a `within` of 5. On a
        // tie the route enabled earlier wins.
        if (sq <= bestSq && (!best || sq < bestSq)) best = route, bestSq = sq;
    }
    return best;
}

void PatrolRoute::onEnabled() { live().push_back(this); }

void PatrolRoute::onDisabled() { std::erase(live(), this); }

void registerPatrolRoute() {
    engine::PropertyRegistry::global().add<PatrolRoute>("PatrolRoute", "Component").field("points", &PatrolRoute::points);
}

}  // namespace kits::shooter

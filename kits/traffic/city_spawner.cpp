/*
 * Turns lists of templates and places into live objects. Start makes the props in one pass; Update
 * then works through two counters, first along the car spots, then up to the pedestrian count. A
 * counter moves on whether or not its spawn succeeded, so a bad entry logs an error and is not
 * retried. The lists of made objects hold only successes, so their indices need not match those of
 * the spots.
 */
#include "kits/traffic/city_spawner.h"

#include "kits/traffic/crowd_murmur.h"

#include <cmath>
#include <string>

#include "engine/core/log.h"
#include "engine/core/property_registry.h"
#include "engine/core/world.h"
#include "kits/traffic/pedestrian_walker.h"
#include "kits/traffic/traffic_car.h"

namespace kits::traffic {

using engine::Vector3;

void CitySpawner::Start() {
    // CrowdMurmur looks for its CitySpawner on its own object, so it has to be added here and not
    // to a child.
    if (!gameObject().getComponent<CrowdMurmur>()) gameObject().addComponent<CrowdMurmur>();
    engine::World::Batch batch(*gameObject().world());
    for (std::size_t i = 0; i < propSpots.size(); ++i) {
        const int kind = i < propKinds.size() ? propKinds[i] : 0;
        if (kind < 0 || kind >= static_cast<int>(propTemplates.size()) || !propTemplates[kind]) {
            engine::Log::error("CitySpawner: prop " + std::to_string(i) + " names no prop template");
            continue;
        }
        engine::GameObject& prop = engine::instantiate(*propTemplates[kind]);
        prop.transform().setPosition(propSpots[i]);
        if (i < propYaws.size()) prop.transform().setRotation(engine::Quaternion::euler({0, propYaws[i], 0}));
        m_props.emplace_back(&prop);
    }
}

bool CitySpawner::done() const {
    return m_nextCar >= carSpots.size() && m_nextPedestrian >= pedestrianCount;
}

void CitySpawner::Update() {
    // A failed spawn uses up budget too. With perFrame at 0 or below nothing is spawned and done()
    // stays false while work remains.
    for (int budget = perFrame; budget > 0 && !done(); --budget) {
        if (m_nextCar < carSpots.size())
            spawnCar(m_nextCar++);
        else
            spawnPedestrian(m_nextPedestrian++);
    }
}

void CitySpawner::spawnCar(std::size_t i) {
    Waypoint* spot = carSpots[i].get();
    if (!carTemplate || !spot) {
        engine::Log::error("CitySpawner: car " + std::to_string(i) + " has no template or spot");
        return;
    }
    const auto seed = static_cast<std::uint32_t>(i);
    // The index seeds this first pick and, through ai->seed, the car's own later ones. If it
    // returns null, the car keeps its template's rotation and TrafficCar, having no target, holds
    // it on the hand brake.
    Waypoint* next = spot->pick(seed, 0);
    engine::GameObject& car = engine::instantiate(*carTemplate);
    const Vector3 at = spot->transform().position();
    car.transform().setPosition(at + Vector3{0, carRideHeight, 0});
    if (next) {
        Vector3 heading = next->transform().position() - at;
        heading.y = 0;
        // With the height dropped the car stands level; a node straight above or below the spot
        // leaves no direction to face.
        if (heading.sqrMagnitude() > 1e-6f) car.transform().setRotation(engine::Quaternion::lookRotation(heading));
    }
    if (TrafficCar* ai = car.getComponent<TrafficCar>()) {
        ai->target = next;
        ai->seed = static_cast<int>(i);
    }
    m_cars.emplace_back(&car);
}

void CitySpawner::spawnPedestrian(int i) {
    if (pedestrianTemplates.empty() || pedestrianLoops.empty()) {
        engine::Log::error("CitySpawner: pedestrians need a template and a loop");
        // Without templates or loops no index could succeed, so the counter jumps to the end: one
        // error in all, and done() can turn true.
        m_nextPedestrian = pedestrianCount;
        return;
    }
    const auto& made = pedestrianTemplates[static_cast<std::size_t>(i) % pedestrianTemplates.size()];
    engine::Transform* loop = pedestrianLoops[static_cast<std::size_t>(i) % pedestrianLoops.size()].get();
    if (!made || !loop || loop->children().empty()) {
        engine::Log::error("CitySpawner: pedestrian " + std::to_string(i) + " has no template or loop");
        return;
    }
    const auto& points = loop->children();
    const std::size_t n = points.size();
    // Walkers of one loop spread round it: the k-th starts k sevenths of a point further on.
    const int k = i / static_cast<int>(pedestrianLoops.size());
    // The leg starts at point 3k mod n, and the walker stands (3k mod 7) sevenths along it. With 4
    // points and k = 5, 15 gives the leg from point 3 back to point 0, one seventh of the way.
    const std::size_t from = static_cast<std::size_t>(k * 3) % n;
    const float part = static_cast<float>((k * 3) % 7) / 7.0f;
    const std::size_t to = (from + 1) % n;

    engine::GameObject& walker = engine::instantiate(*made);
    walker.transform().setPosition(Vector3::lerp(points[from]->position(), points[to]->position(), part));
    if (PedestrianWalker* walk = walker.getComponent<PedestrianWalker>()) {
        walk->path.assign(points.begin(), points.end());
        walk->current = static_cast<int>(to);
    }
    m_pedestrians.emplace_back(&walker);
    // Called last, so the listener finds the path filled in and the walker already in
    // pedestrians().
    if (onPedestrian) onPedestrian(walker);
}

namespace {
const bool kRegistered = [] {
    engine::PropertyRegistry::global()
        .add<CitySpawner>("CitySpawner", "Behaviour")
        .field("carTemplate", &CitySpawner::carTemplate)
        .field("carSpots", &CitySpawner::carSpots)
        .field("carRideHeight", &CitySpawner::carRideHeight)
        .field("pedestrianTemplates", &CitySpawner::pedestrianTemplates)
        .field("pedestrianLoops", &CitySpawner::pedestrianLoops)
        .field("pedestrianCount", &CitySpawner::pedestrianCount)
        .field("propTemplates", &CitySpawner::propTemplates)
        .field("propSpots", &CitySpawner::propSpots)
        .field("propKinds", &CitySpawner::propKinds)
        .field("propYaws", &CitySpawner::propYaws)
        .field("perFrame", &CitySpawner::perFrame);
    return true;
}();
}  // namespace

}  // namespace kits::traffic

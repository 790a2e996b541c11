#pragma once
// Brings the city's traffic, crowd and loose props to life from templates, so
// the scene file names only where they go and a scene load builds none of them.
//
// Props are all made as the spawner starts: they are static colliders and the
// walkable grid counts them, so they are there before anyone asks for a path.
// Cars and pedestrians follow over the next frames, `perFrame` of them a frame
// (cars first), so no frame pays for the whole crowd.
//
// A car starts on its spot, a node of the waypoint graph, facing the node it
// picks next, which becomes its TrafficCar target. Pedestrian i walks loop
// i % loops (the loop's children are its path), starting between two of its
// points spread round the loop. Everything made goes to the scene root and
// lives until the scene is loaded again.

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/template.h"
#include "engine/core/transform.h"
#include "kits/traffic/waypoint.h"

namespace kits::traffic {

class CitySpawner : public engine::Behaviour {
public:
    std::shared_ptr<const engine::Template> carTemplate;
    std::vector<engine::Ref<Waypoint>> carSpots;
    /// Height of a car's root above its spot: where it hangs on its springs.
    float carRideHeight = 0.85f;
    /// Templates used in turn; each needs a PedestrianWalker on its root.
    std::vector<std::shared_ptr<const engine::Template>> pedestrianTemplates;
    std::vector<engine::Ref<engine::Transform>> pedestrianLoops;
    int pedestrianCount = 0;
    /// Prop i is propTemplates[propKinds[i]] at propSpots[i], turned propYaws[i] degrees (0 when missing).
    std::vector<std::shared_ptr<const engine::Template>> propTemplates;
    std::vector<engine::Vector3> propSpots;
    std::vector<int> propKinds;
    std::vector<float> propYaws;
    int perFrame = 12;

    /// Told of every pedestrian made, after its behaviours are awake.
    std::function<void(engine::GameObject&)> onPedestrian;

    void Start() override;
    void Update() override;

    bool done() const;
    const std::vector<engine::Ref<engine::GameObject>>& cars() const { return m_cars; }
    const std::vector<engine::Ref<engine::GameObject>>& pedestrians() const { return m_pedestrians; }
    const std::vector<engine::Ref<engine::GameObject>>& props() const { return m_props; }

private:
    void spawnCar(std::size_t i);
    void spawnPedestrian(int i);

    std::vector<engine::Ref<engine::GameObject>> m_cars, m_pedestrians, m_props;
    std::size_t m_nextCar = 0;
    int m_nextPedestrian = 0;
};

}  // namespace kits::traffic

// Navigation over the city (about 160 m x 160 m, ~1,100 objects): the mesh
// build a worker pays while the menu shows (cold: gathering the colliders and
// Recast's passes), the walkable grid it replaces, the first path a mission
// asks for once the prepared mesh is in, and warm path queries between spawns.

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>
#include <thread>

#include "content/library.h"
#include "engine/core/main_thread_queue.h"
#include "engine/core/template.h"
#include "engine/core/world.h"
#include "engine/nav/nav_grid.h"
#include "engine/nav/navigation.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/physics_world.h"

namespace {

std::unique_ptr<engine::World> cityWorld() {
    auto world = std::make_unique<engine::World>();
    std::string error;
    auto city = content::loadTemplate("city", error);
    if (!city) throw std::runtime_error(error);
    engine::instantiate(*city);
    return world;
}

// Where the first mission's hero and its enemies stand, and across the city.
const std::vector<std::pair<engine::Vector3, engine::Vector3>>& trips() {
    static const std::vector<std::pair<engine::Vector3, engine::Vector3>> kTrips{
        {{-22, 0, -2}, {0, 0, 0}}, {{-70, 0, -70}, {70, 0, 70}}, {{70, 0, -70}, {-70, 0, 70}},
        {{0, 0, -70}, {0, 0, 70}}, {{-70, 0, 0}, {70, 0, 0}},    {{-30, 0, 40}, {45, 0, -25}}};
    return kTrips;
}

void BM_NavMeshBuildCity(benchmark::State& state) {
    auto world = cityWorld();
    auto& physics = world->subsystem<engine::PhysicsWorld>();
    int polygons = 0;
    for (auto _ : state) {
        engine::NavMesh mesh;
        mesh.build(engine::NavMesh::gather(physics, {}, {}, [](const engine::Collider& c) {
            return dynamic_cast<const engine::CharacterController*>(&c) != nullptr;
        }));
        polygons = mesh.polygons();
        benchmark::DoNotOptimize(mesh);
    }
    state.counters["polygons"] = polygons;
}
BENCHMARK(BM_NavMeshBuildCity)->Unit(benchmark::kMillisecond)->Iterations(5);

// What the first mission frame used to pay.
void BM_NavGridBuildCity(benchmark::State& state) {
    auto world = cityWorld();
    auto& physics = world->subsystem<engine::PhysicsWorld>();
    for (auto _ : state) {
        engine::NavGrid grid;
        grid.build(physics, {}, {}, [](const engine::Collider& c) {
            return dynamic_cast<const engine::CharacterController*>(&c) != nullptr;
        });
        benchmark::DoNotOptimize(grid);
    }
}
BENCHMARK(BM_NavGridBuildCity)->Unit(benchmark::kMillisecond);

// The first path of a mission in a city whose mesh was prepared while the menu showed.
void BM_NavFirstPathPrepared(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto world = cityWorld();
        auto& navigation = world->subsystem<engine::Navigation>();
        navigation.prepare();
        while (!navigation.ready()) {  // the menu's frames, until the handover
            world->mainThreadQueue()->drain();
            std::this_thread::yield();
        }
        state.ResumeTiming();
        auto path = navigation.findPath(trips()[0].first, trips()[0].second);
        benchmark::DoNotOptimize(path);
        state.PauseTiming();
        if (navigation.builds() != 1) state.SkipWithError("the first path built the mesh again");
        world.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_NavFirstPathPrepared)->Unit(benchmark::kMicrosecond)->Iterations(5);

void BM_NavPathWarm(benchmark::State& state) {
    auto world = cityWorld();
    auto& navigation = world->subsystem<engine::Navigation>();
    navigation.findPath(trips()[0].first, trips()[0].second);
    std::size_t i = 0, corners = 0;
    for (auto _ : state) {
        const auto& [from, to] = trips()[i++ % trips().size()];
        auto path = navigation.findPath(from, to);
        corners += path.size();
        benchmark::DoNotOptimize(path);
    }
    state.counters["corners/path"] = benchmark::Counter(static_cast<double>(corners) / state.iterations());
}
BENCHMARK(BM_NavPathWarm)->Unit(benchmark::kMicrosecond);

}  // namespace

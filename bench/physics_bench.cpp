// Physics step and query costs: a city block of 200 static boxes with 1,000
// dynamic spheres falling onto it, and volleys of 100 rays through it. Each is
// measured cold (the first step after the scene is built, the first volley in a
// fresh world) and warm (repeats).

#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"

namespace {

using engine::GameObject;
using engine::Vector3;

constexpr double kStep = 0.02;

void buildBlock(engine::World& world) {
    engine::World::Batch batch(world);
    engine::Random::seed(11);
    auto& ground = GameObject::create("ground");
    ground.transform().setPosition({0, -0.5f, 0});
    ground.addComponent<engine::BoxCollider>().setSize({120, 1, 120});
    for (int i = 0; i < 199; ++i) {
        auto& b = GameObject::create("building");
        b.transform().setPosition({engine::Random::range(-50.0f, 50.0f), 1.5f, engine::Random::range(-50.0f, 50.0f)});
        b.addComponent<engine::BoxCollider>().setSize({2, 3, 2});
    }
    // Props scattered over the block, dropped from up to 8 m: they land on the
    // ground and the roofs, knock into each other and roll.
    for (int i = 0; i < 1000; ++i) {
        auto& s = GameObject::create("ball");
        s.transform().setPosition({engine::Random::range(-50.0f, 50.0f), engine::Random::range(3.5f, 8.0f),
                                   engine::Random::range(-50.0f, 50.0f)});
        s.addComponent<engine::SphereCollider>().setRadius(0.4f);
        s.addComponent<engine::Rigidbody>();
    }
}

void BM_PhysicsStepWarm(benchmark::State& state) {
    engine::World world;
    buildBlock(world);
    for (int i = 0; i < 25; ++i) world.frame(kStep);  // falling and the first impacts
    for (auto _ : state) world.frame(kStep);
    state.counters["bodies"] = 1000;
}
BENCHMARK(BM_PhysicsStepWarm)->Unit(benchmark::kMillisecond);

void BM_PhysicsStepCold(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto world = std::make_unique<engine::World>();
        buildBlock(*world);
        state.ResumeTiming();
        world->frame(kStep);  // the first step also brings all 1,200 colliders in
        state.PauseTiming();
        world.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PhysicsStepCold)->Unit(benchmark::kMillisecond)->Iterations(10);

void volley(benchmark::State& state, int& hits) {
    for (int i = 0; i < 100; ++i) {
        float a = static_cast<float>(i) * 0.0628f;
        engine::RaycastHit hit;
        Vector3 origin{std::cos(a) * 10, 1.0f, std::sin(a) * 10};
        if (engine::Physics::Raycast(origin, {std::cos(a * 3), -0.05f, std::sin(a * 3)}, 80, engine::Physics::kAllLayers,
                                     hit))
            ++hits;
    }
    benchmark::DoNotOptimize(hits);
    (void)state;
}

void BM_Raycast100Warm(benchmark::State& state) {
    engine::World world;
    buildBlock(world);
    for (int i = 0; i < 25; ++i) world.frame(kStep);
    int hits = 0;
    for (auto _ : state) volley(state, hits);
    state.counters["hits/volley"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Raycast100Warm)->Unit(benchmark::kMicrosecond);

void BM_Raycast100Cold(benchmark::State& state) {
    int hits = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto world = std::make_unique<engine::World>();
        buildBlock(*world);
        for (int i = 0; i < 25; ++i) world->frame(kStep);  // the same moment as the warm volleys
        state.ResumeTiming();
        volley(state, hits);
        state.PauseTiming();
        world.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Raycast100Cold)->Unit(benchmark::kMicrosecond)->Iterations(10);

}  // namespace

// Physics step and query costs: a city block of 200 static boxes with 1,000
// dynamic spheres falling onto it, and volleys of 100 rays through it. Each is
// measured cold (the first step after the scene is built, the first volley in a
// fresh world) and warm (repeats). And one enemy's ragdoll death: 16 bones
// held by 15 joints, the step that hands them to physics and the 3 s fall.

#include <benchmark/benchmark.h>

#include <memory>

#include "content/library.h"
#include "engine/core/game_object.h"
#include "engine/core/template.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "game/m_game_manager.h"
#include "kits/shooter/enemy_ai.h"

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

/// A floor and the game's enemy, animated for a frame, then killed with a ragdoll death.
std::unique_ptr<engine::World> killedEnemy() {
    M_GameManager::linkSceneClasses();
    auto world = std::make_unique<engine::World>();
    auto& floor = GameObject::create("floor");
    floor.transform().setPosition({0, -0.5f, 0});
    floor.addComponent<engine::BoxCollider>().setSize({40, 1, 40});
    std::string error;
    auto made = content::loadTemplate("enemy", error);
    GameObject& enemy = engine::instantiate(*made);
    world->frame(kStep);
    auto* ai = enemy.getComponent<kits::shooter::EnemyAI>();
    ai->deathMode = kits::shooter::EnemyAI::DeathMode::Ragdoll;
    ai->deathStep();
    return world;
}

void BM_RagdollFirstStep(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto world = killedEnemy();
        state.ResumeTiming();
        world->frame(kStep);  // 16 bodies rebuilt dynamic, 15 joints join
        state.PauseTiming();
        world.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RagdollFirstStep)->Unit(benchmark::kMicrosecond)->Iterations(50);

void BM_RagdollFallStep(benchmark::State& state) {
    constexpr int kFallSteps = 150;  // 3 s: the fall, the landing and lying still
    for (auto _ : state) {
        state.PauseTiming();
        auto world = killedEnemy();
        world->frame(kStep);
        state.ResumeTiming();
        for (int i = 0; i < kFallSteps; ++i) world->frame(kStep);
        state.PauseTiming();
        world.reset();
        state.ResumeTiming();
    }
    state.counters["per_step"] = benchmark::Counter(kFallSteps, benchmark::Counter::kIsIterationInvariantRate |
                                                                  benchmark::Counter::kInvert);
}
BENCHMARK(BM_RagdollFallStep)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

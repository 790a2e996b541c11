// A mission frame: the hero, played by the autoplay bot, and 20 enemies that
// chase and shoot it through a block of buildings: physics (the hero's mover,
// the enemies' capsules and kinematic ragdoll bones, rays), animation (21
// humanoid rigs), navigation and AI. Nobody dies, so every frame does the same
// work. Measured warm (frames after three seconds of play) and cold (the first
// frame after the scene is built, which plans the first paths and brings every
// collider into the physics world).

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "content/library.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/statics.h"
#include "engine/core/template.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "kits/shooter/autoplay_bot.h"
#include "kits/shooter/enemy_ai.h"
#include "kits/shooter/health.h"

namespace {

using engine::GameObject;
using engine::Vector3;

constexpr double kFrame = 1.0 / 60.0;
constexpr int kEnemies = 20;

GameObject& place(const char* name, Vector3 at) {
    std::string error;
    auto made = content::loadTemplate(name, error);
    if (!made) throw std::runtime_error(error);
    GameObject& o = engine::instantiate(*made);
    o.transform().setPosition(at);
    return o;
}

void undying(GameObject& o) {
    auto* h = o.getComponent<kits::shooter::Health>();
    h->maxHealth = 1e9f;
    h->revive();
}

void buildMission(engine::World& world, int enemies) {
    engine::Statics::resetAll();
    engine::Random::seed(30);
    engine::World::Batch batch(world);
    auto& ground = GameObject::create("Ground");
    ground.transform().setPosition({0, -0.5f, 0});
    ground.addComponent<engine::BoxCollider>().setSize({160, 1, 160});
    for (int i = 0; i < 60; ++i) {
        auto& b = GameObject::create("Building");
        Vector3 at{engine::Random::range(-60.0f, 60.0f), 4, engine::Random::range(-60.0f, 60.0f)};
        if (at.magnitude() < 8) at = at + Vector3{12, 0, 0};
        b.transform().setPosition(at);
        b.addComponent<engine::BoxCollider>().setSize({6, 8, 6});
    }
    undying(place("hero", {0, 0, 0}));
    for (int i = 0; i < enemies; ++i) {
        float a = static_cast<float>(i) * 6.2832f / static_cast<float>(enemies);
        undying(place("enemy", {std::cos(a) * 18, 0, std::sin(a) * 18}));
    }
    kits::shooter::AutoplayBot::autoplay = true;
}

void BM_MissionFrameWarm(benchmark::State& state) {
    auto world = std::make_unique<engine::World>();
    buildMission(*world, static_cast<int>(state.range(0)));
    for (int i = 0; i < 180; ++i) world->frame(kFrame);
    for (auto _ : state) world->frame(kFrame);
    int chasing = 0, attacking = 0;
    for (auto* e : kits::shooter::EnemyAI::active()) {
        chasing += e->state() == kits::shooter::EnemyAI::State::Chase;
        attacking += e->state() == kits::shooter::EnemyAI::State::Attack;
    }
    state.counters["chasing"] = chasing;
    state.counters["attacking"] = attacking;
    world.reset();
    engine::Statics::resetAll();
}
BENCHMARK(BM_MissionFrameWarm)->Arg(kEnemies)->Arg(6)->Unit(benchmark::kMicrosecond);

void BM_MissionFrameCold(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto world = std::make_unique<engine::World>();
        buildMission(*world, kEnemies);
        state.ResumeTiming();
        world->frame(kFrame);
        state.PauseTiming();
        world.reset();
        engine::Statics::resetAll();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MissionFrameCold)->Unit(benchmark::kMicrosecond)->Iterations(10);

}  // namespace

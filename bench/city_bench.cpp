// A busy city frame: the real main scene with its spawner's whole population
// (100 traffic cars on raycast wheels, 200 pedestrians with ragdoll rigs on
// their loops, 500 props), a mission under way (the hero and the level's
// enemies chasing it), 20 hazards (10 fire storms, 10 spikes) and 50 props
// whirling round the spikes. One frame of 1/60 s a benchmark iteration; the
// counters split the frame's time by the world's phases and subsystems
// (World::setPhaseProbe), in microseconds a frame.

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>

#include "content/scenes.h"
#include "engine/anim/animation_system.h"
#include "engine/audio/audio_system.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/statics.h"
#include "engine/core/world.h"
#include "engine/nav/navigation.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_world.h"
#include "game/fire_storm.h"
#include "game/m_game_manager.h"
#include "game/rotate_around.h"
#include "game/spikes.h"
#include "kits/traffic/city_spawner.h"
#include "kits/traffic/traffic_car.h"

namespace {

using engine::Vector3;
constexpr double kFrame = 1.0 / 60.0;

kits::traffic::CitySpawner* spawnerOf(engine::World& world) {
    for (const auto& o : world.objects())
        if (auto* s = o->getComponent<kits::traffic::CitySpawner>()) return s;
    return nullptr;
}

engine::GameObject& hazard(bool spikes, Vector3 at, int i) {
    engine::World::Batch batch(engine::World::current());
    auto& o = engine::GameObject::create((spikes ? "Spikes " : "FireStorm ") + std::to_string(i));
    o.transform().setPosition(at);
    auto& box = o.addComponent<engine::BoxCollider>();
    box.setSize({6, 3, 6});
    box.setIsTrigger(true);
    if (spikes) {
        auto& centre = engine::GameObject::create("Centre", &o.transform());
        centre.transform().setLocalPosition({0, -1.5f, 0});  // on the road
        o.addComponent<Spikes>().centerObject = &centre;
    } else {
        o.addComponent<FireStorm>();
    }
    return o;
}

/// `scale` times the city's content in the same streets: the pedestrians, the
/// props (each copy a few metres from the last) and the cars (on further nodes
/// of the waypoint graph, then the spots again a little behind).
void scaleContent(kits::traffic::CitySpawner& spawner, engine::World& world, int scale) {
    if (scale <= 1) return;
    spawner.pedestrianCount *= scale;
    const std::size_t props = spawner.propSpots.size();
    for (int copy = 1; copy < scale; ++copy)
        for (std::size_t i = 0; i < props; ++i) {
            spawner.propSpots.push_back(spawner.propSpots[i] + Vector3{2.5f * copy, 0, 2.5f * copy});
            if (i < spawner.propKinds.size()) spawner.propKinds.push_back(spawner.propKinds[i]);
            if (i < spawner.propYaws.size()) spawner.propYaws.push_back(spawner.propYaws[i]);
        }
    const std::size_t cars = spawner.carSpots.size();
    std::vector<engine::Ref<kits::traffic::Waypoint>> free;
    for (const auto& o : world.objects())
        if (auto* w = o->getComponent<kits::traffic::Waypoint>()) {
            bool used = false;
            for (const auto& spot : spawner.carSpots) used = used || spot.get() == w;
            if (!used && !w->next.empty()) free.emplace_back(w);
        }
    for (std::size_t i = 0; spawner.carSpots.size() < cars * static_cast<std::size_t>(scale); ++i)
        spawner.carSpots.push_back(i < free.size() ? free[i] : spawner.carSpots[i % cars]);
}

/// The city alive and a mission running; returns the number of frames the spawner took.
int buildBusyCity(engine::World& world, int scale = 1) {
    engine::Statics::resetAll();
    engine::Random::seed(11);
    world.scenes().setBuildList(content::buildList());
    world.scenes().loadSceneNow(1);
    int frames = 0;
    kits::traffic::CitySpawner* spawner = spawnerOf(world);
    if (spawner) scaleContent(*spawner, world, scale);
    do {
        world.frame(kFrame);
        ++frames;
    } while (spawner && !spawner->done() && frames < 600);
    if (M_GameManager* manager = M_GameManager::mee->get()) manager->startMission(0);
    // Hazards on the streets, where traffic passes through them.
    for (int i = 0; i < 20; ++i) {
        const float x = -100.0f + 50.0f * static_cast<float>(i % 5);
        const float z = -75.0f + 50.0f * static_cast<float>(i / 5);
        hazard(i % 2 == 1, {x + 2, 1.5f, z}, i);
    }
    // Fifty props caught in the whirl.
    int whirling = 0;
    for (const auto& o : world.objects()) {
        if (whirling == 50) break;
        if (o->tag() == "Props" && !o->getComponent<RotateAround>()) {
            o->addComponent<RotateAround>();
            ++whirling;
        }
    }
    return frames;
}

const char* subsystemName(const engine::Subsystem* s) {
    if (dynamic_cast<const engine::PhysicsWorld*>(s)) return "physics";
    if (dynamic_cast<const engine::AnimationSystem*>(s)) return "animation";
    if (dynamic_cast<const engine::Navigation*>(s)) return "navigation";
    if (dynamic_cast<const engine::AudioSystem*>(s)) return "audio";
    return "other";
}

/// Adds each phase's wall time (the bench's clock, never the engine's) to its bucket.
class PhaseTimer {
public:
    explicit PhaseTimer(engine::World& world) {
        world.setPhaseProbe([this](engine::FramePhase phase, const engine::Subsystem* s) { mark(phase, s); });
    }
    void report(benchmark::State& state, long long frames) {
        for (const auto& [name, ns] : m_total) state.counters[name] = static_cast<double>(ns) / 1000.0 / static_cast<double>(frames);
    }

private:
    using Clock = std::chrono::steady_clock;
    void mark(engine::FramePhase phase, const engine::Subsystem* s) {
        const auto now = Clock::now();
        if (!m_bucket.empty()) m_total[m_bucket] += std::chrono::duration_cast<std::chrono::nanoseconds>(now - m_since).count();
        m_since = now;
        switch (phase) {
        case engine::FramePhase::FixedUpdate: m_bucket = "fixed_behaviours"; break;
        case engine::FramePhase::FixedStep: m_bucket = std::string("step_") + subsystemName(s); break;
        case engine::FramePhase::Animate: m_bucket = std::string("anim_") + subsystemName(s); break;
        case engine::FramePhase::Start:
        case engine::FramePhase::Update:
        case engine::FramePhase::Timers:
        case engine::FramePhase::Routines: m_bucket = "update_timers"; break;
        case engine::FramePhase::LateUpdate: m_bucket = "late_gui"; break;
        case engine::FramePhase::EndOfFrame: m_bucket = "end"; break;
        case engine::FramePhase::Done: m_bucket.clear(); break;
        }
    }
    std::map<std::string, long long> m_total;
    std::string m_bucket;
    Clock::time_point m_since;
};

void BM_CityFrameWarm(benchmark::State& state) {
    auto world = std::make_unique<engine::World>();
    buildBusyCity(*world, static_cast<int>(state.range(0)));
    for (int i = 0; i < 120; ++i) world->frame(kFrame);
    PhaseTimer timer(*world);
    long long frames = 0;
    for (auto _ : state) {
        world->frame(kFrame);
        ++frames;
    }
    timer.report(state, frames);
    int moving = 0;
    for (const auto& o : world->objects())
        if (auto* car = o->getComponent<kits::traffic::CarMovement>()) moving += car->forwardSpeed() > 1;
    state.counters["cars_moving"] = moving;
    state.counters["simulated_objects"] = world->subsystem<engine::PhysicsWorld>().simulatedObjectCount();
    world->setPhaseProbe(nullptr);
    world.reset();
    engine::Statics::resetAll();
}
// Ten seconds of play, the same frames every run; the argument is the content's
// scale (cars, pedestrians and props x1, x2, x4).
BENCHMARK(BM_CityFrameWarm)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMicrosecond)->Iterations(600);

// The frames from the scene's build until the spawner has made everything: the
// cost of bringing the city to life, and its worst frame.
void BM_CitySpawnFrames(benchmark::State& state) {
    double worst = 0;
    int frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto world = std::make_unique<engine::World>();
        engine::Statics::resetAll();
        world->scenes().setBuildList(content::buildList());
        world->scenes().loadSceneNow(1);
        kits::traffic::CitySpawner* spawner = spawnerOf(*world);
        state.ResumeTiming();
        frames = 0;
        do {
            const auto t0 = std::chrono::steady_clock::now();
            world->frame(kFrame);
            const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            worst = std::max(worst, ms);
            ++frames;
        } while (spawner && !spawner->done() && frames < 600);
        state.PauseTiming();
        world.reset();
        engine::Statics::resetAll();
        state.ResumeTiming();
    }
    state.counters["frames"] = frames;
    state.counters["worst_frame_ms"] = worst;
}
BENCHMARK(BM_CitySpawnFrames)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

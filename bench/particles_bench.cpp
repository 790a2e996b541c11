// Particles in the busy city: the real main scene with its spawned
// population, a mission under way, 20 live hazards made from the powers'
// own templates (four of each of the five) and the fireworks with all twenty
// rockets lit (and a heavier case with 60 hazards). One frame of 1/60 s a benchmark iteration. Counters, in
// microseconds a frame: `simulate` (the particle subsystem's animate phase),
// `prepare` (building the camera-facing quads for the main camera: the CPU
// side of drawing them), `cpu` (the two together, the figure held to 1 ms),
// and `live` particles.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "content/library.h"
#include "content/scenes.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/statics.h"
#include "engine/core/template.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_scene.h"
#include "kits/traffic/city_spawner.h"
#include "game/m_game_manager.h"
#include "present/particle_renderer.h"

namespace {

using engine::Vector3;
constexpr double kFrame = 1.0 / 60.0;

void buildCityWithEffects(engine::World& world, int hazards) {
    engine::Statics::resetAll();
    engine::Random::seed(11);
    world.scenes().setBuildList(content::buildList());
    world.scenes().loadSceneNow(1);
    kits::traffic::CitySpawner* spawner = nullptr;
    for (const auto& o : world.objects())
        if (auto* s = o->getComponent<kits::traffic::CitySpawner>()) spawner = s;
    for (int frames = 0; frames < 600 && spawner && !spawner->done(); ++frames) world.frame(kFrame);
    if (M_GameManager* manager = M_GameManager::mee->get()) manager->startMission(0);
    const char* powers[] = {"snow_storm", "fire_storm", "spikes", "hurricane", "blast"};
    for (int i = 0; i < hazards; ++i) {
        std::string error;
        auto templ = content::loadTemplate(powers[i % 5], error);
        if (!templ) continue;
        engine::GameObject& o = engine::instantiate(*templ);
        o.transform().setPosition({-60.0f + 14.0f * static_cast<float>(i % 10), 0, -10.0f + 20.0f * static_cast<float>(i / 10)});
    }
    if (engine::GameObject* fireworks = world.find("Fireworks", true)) {
        fireworks->setActive(true);
        for (engine::Transform* spark : fireworks->transform().children()) spark->gameObject().setActive(true);
    }
}

void BM_ParticlesInTheBusyCity(benchmark::State& state) {
    auto world = std::make_unique<engine::World>();
    buildCityWithEffects(*world, static_cast<int>(state.range(0)));
    // Into the hazards' full flow and the rockets' bursts.
    for (int i = 0; i < 90; ++i) world->frame(kFrame);
    auto& particles = world->subsystem<engine::ParticleSystem>();
    present::ParticleRenderer renderer;  // prepare only: no GL here
    present::ParticleView view;
    if (auto cameras = world->subsystem<engine::RenderScene>().cameras(); !cameras.empty()) {
        const engine::Transform& t = cameras.front()->gameObject().transform();
        view.eye = t.position();
        view.right = t.right();
        view.up = t.up();
        view.forward = t.forward();
    }
    using Clock = std::chrono::steady_clock;
    long long simulateNs = 0, prepareNs = 0, frames = 0;
    Clock::time_point animateStart;
    world->setPhaseProbe([&](engine::FramePhase phase, const engine::Subsystem* s) {
        const auto now = Clock::now();
        if (animateStart != Clock::time_point{}) {
            simulateNs += std::chrono::duration_cast<std::chrono::nanoseconds>(now - animateStart).count();
            animateStart = {};
        }
        if (phase == engine::FramePhase::Animate && dynamic_cast<const engine::ParticleSystem*>(s)) animateStart = now;
    });
    std::size_t live = 0, quads = 0;
    for (auto _ : state) {
        world->frame(kFrame);
        const auto t0 = Clock::now();
        renderer.prepare(particles.emitters(), view);
        prepareNs += std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - t0).count();
        live += particles.liveParticles();
        quads += renderer.prepared();
        ++frames;
    }
    const double f = static_cast<double>(frames);
    state.counters["simulate_us"] = static_cast<double>(simulateNs) / 1000.0 / f;
    state.counters["prepare_us"] = static_cast<double>(prepareNs) / 1000.0 / f;
    state.counters["cpu_us"] = static_cast<double>(simulateNs + prepareNs) / 1000.0 / f;
    state.counters["live"] = static_cast<double>(live) / f;
    state.counters["in_view"] = static_cast<double>(quads) / f;
    world->setPhaseProbe(nullptr);
    world.reset();
    engine::Statics::resetAll();
}
// The powers' twenty, and three times as many (about 20,000 particles live).
BENCHMARK(BM_ParticlesInTheBusyCity)->Arg(20)->Arg(60)->Unit(benchmark::kMicrosecond)->Iterations(240);

}  // namespace

// Templates and data-driven scenes. The cold cases run once in this process
// before anything else has parsed content or warmed the allocator's pools.

#include <benchmark/benchmark.h>

#include <memory>

#include <nlohmann/json.hpp>

#include "content/library.h"
#include "content/packer.h"
#include "content/scenes.h"
#include "engine/core/template.h"
#include "engine/core/world.h"
#include "engine/nav/navigation.h"

namespace {

// A 20-object template: a root with a behaviour holding two references, four
// limbs of four parts each (one with an image), and three more children.
std::shared_ptr<const engine::Template> twentyObjectTemplate() {
    nlohmann::json limbs = nlohmann::json::array();
    for (int i = 0; i < 4; ++i) {
        nlohmann::json part = {{"name", "Part"}, {"position", {0, 0.5, 0}}};
        nlohmann::json limb = {{"name", "Limb" + std::to_string(i)}, {"position", {i, 0, 0}}, {"rotation", {0, 90 * i, 0}}};
        nlohmann::json chain = part;
        for (int depth = 0; depth < 3; ++depth) chain = {{"name", "Part"}, {"children", {chain}}};
        limb["children"] = {chain};
        limbs.push_back(limb);
    }
    nlohmann::json root = {
        {"name", "Rig"},
        {"components",
         {{{"class", "Loading"}, {"fields", {{"rotateSpeed", 90}, {"imageComp", "Rig/Head:Image"}}}}}},
        {"children", limbs}};
    root["children"].push_back({{"name", "Head"}, {"ui", true},
                                {"components", {{{"class", "Image"}, {"fields", {{"color", {1, 0, 0, 1}}}}}}}});
    root["children"].push_back({{"name", "Tail"}});
    root["children"].push_back({{"name", "Eye"}, {"tag", "Eye"}});
    engine::PackedTree tree;
    std::string error;
    if (!content::packTree("bench_rig.json", {{"objects", {root}}}, tree, error)) throw std::runtime_error(error);
    return std::make_shared<const engine::Template>("Rig", std::move(tree));
}

void instantiateTimes(const engine::Template& rig, int count) {
    engine::World::Batch batch(engine::World::current());
    for (int i = 0; i < count; ++i) engine::instantiate(rig).transform().setPosition({float(i), 0, 0});
}

// The first thousand copies made in this process.
void BM_InstantiateTemplateCold(benchmark::State& state) {
    auto rig = twentyObjectTemplate();
    for (auto _ : state) {
        auto world = std::make_unique<engine::World>();
        instantiateTimes(*rig, 1000);
        state.PauseTiming();
        world.reset();
        state.ResumeTiming();
    }
    state.counters["objects"] = static_cast<double>(1000 * 20);
}
BENCHMARK(BM_InstantiateTemplateCold)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_InstantiateTemplate(benchmark::State& state) {
    auto rig = twentyObjectTemplate();
    for (auto _ : state) {
        state.PauseTiming();
        auto world = std::make_unique<engine::World>();
        state.ResumeTiming();
        instantiateTimes(*rig, static_cast<int>(state.range(0)));
        state.PauseTiming();
        world.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_InstantiateTemplate)->Arg(1000)->Unit(benchmark::kMillisecond);

// Building Vantoro_scene from its file: read, parse and pack once (cold), then
// from the packed form already held by the process (warm).
void buildMainScene() {
    std::string error;
    auto tree = content::loadTree("vantoro_scene.json", error);
    if (!tree) throw std::runtime_error(error);
    engine::buildPacked(*tree);
}

void BM_BuildMainSceneCold(benchmark::State& state) {
    for (auto _ : state) {
        content::clearContentCache();
        auto world = std::make_unique<engine::World>();
        buildMainScene();
        state.PauseTiming();
        world.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BuildMainSceneCold)->Iterations(1)->Unit(benchmark::kMicrosecond);

void BM_BuildMainSceneWarm(benchmark::State& state) {
    {
        engine::World warmUp;
        buildMainScene();  // parses once; every later build starts from the packed form
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto world = std::make_unique<engine::World>();
        state.ResumeTiming();
        buildMainScene();
        state.PauseTiming();
        world.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BuildMainSceneWarm)->Unit(benchmark::kMicrosecond);

// The city template (ground, streets, buildings, cover, lamps and every spawn
// point, about 1,100 objects): read, parse and pack once (cold), then copies of
// the packed template (warm).
engine::GameObject& buildCity() {
    std::string error;
    auto city = content::loadTemplate("city", error);
    if (!city) throw std::runtime_error(error);
    return engine::instantiate(*city);
}

void BM_BuildCityCold(benchmark::State& state) {
    for (auto _ : state) {
        content::clearContentCache();
        auto world = std::make_unique<engine::World>();
        buildCity();
        state.PauseTiming();
        world.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BuildCityCold)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_BuildCityWarm(benchmark::State& state) {
    {
        engine::World warmUp;
        buildCity();
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto world = std::make_unique<engine::World>();
        state.ResumeTiming();
        buildCity();
        state.PauseTiming();
        world.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BuildCityWarm)->Unit(benchmark::kMillisecond);

// The first path asked for in a freshly built city: the colliders join the
// physics world and the walkable grid is built over them.
void BM_CityFirstPath(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto world = std::make_unique<engine::World>();
        buildCity();
        state.ResumeTiming();
        auto path = world->subsystem<engine::Navigation>().findPath({-22, 0, -2}, {0, 0, 0});
        benchmark::DoNotOptimize(path);
        state.PauseTiming();
        world.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CityFirstPath)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// What the game-over page's next button costs: the old main scene unloaded
// (its behaviours disabled and destroyed) and the new one built and awake.
void BM_ReloadMainScene(benchmark::State& state) {
    engine::World world;
    world.scenes().setBuildList(content::buildList());
    world.scenes().loadSceneNow(1);
    world.frame(1.0 / 60);
    for (auto _ : state) {
        world.scenes().loadSceneNow(1);
        benchmark::DoNotOptimize(world.objects().size());
    }
    state.counters["objects"] = static_cast<double>(world.objects().size());
}
BENCHMARK(BM_ReloadMainScene)->Unit(benchmark::kMillisecond);

}  // namespace

// Frame cost of the object model, creation, and delayed invocations.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/statics.h"
#include "engine/core/world.h"

namespace {

// Times the engine's object model: stepping a frame, creating and destroying objects, firing
// delayed calls and reloading a scene. Counter is the behaviour put on the objects, and its
// callbacks only add to one count, so the figures reflect the engine's own work.
// GameObject::create is given no world, so a World has to exist before objects are made. Cases
// that need a fresh World in each iteration build it and tear it down with the timer paused.
class Counter : public engine::Behaviour {
public:
    void Update() override { ++ticks; }
    void tick() { ++ticks; }
    std::span<const engine::Operation> operations() const override {
        // Static because the returned span does not own its elements and must stay valid after the
        // call. The string has to match the one BM_Invocations passes to invoke.
        static const engine::Operation ops[] = {engine::op<&Counter::tick>("tick")};
        return ops;
    }
    int ticks = 0;
};

void BM_FrameUpdate(benchmark::State& state) {
    engine::World world;
    {
        engine::World::Batch batch(world);
        for (int i = 0; i < state.range(0); ++i) engine::GameObject::create("o").addComponent<Counter>();
    }
    world.frame(1.0 / 60);  // first frame runs Start
    for (auto _ : state) world.frame(1.0 / 60);
    // Counts one item per object per frame: 10,000 objects over 100 iterations give 1,000,000
    // items.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameUpdate)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMicrosecond);

// What a player pays to create objects, the fresh world and its teardown aside.
void createObjects(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto world = std::make_unique<engine::World>();
        state.ResumeTiming();
        // Objects are made without a World::Batch here, unlike in BM_FrameUpdate, so the figure is
        // for creation one by one.
        for (int i = 0; i < state.range(0); ++i) engine::GameObject::create("o").addComponent<Counter>();
        benchmark::DoNotOptimize(world->objects().size());
        state.PauseTiming();
        // Reset by hand while paused; left to the end of the scope, the teardown would run after
        // ResumeTiming and be counted.
        world.reset();
        state.ResumeTiming();
    }
}

void BM_CreateObjects(benchmark::State& state) {
    createObjects(state);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CreateObjects)->Arg(10'000)->Unit(benchmark::kMillisecond);

void BM_Invocations(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto world = std::make_unique<engine::World>();
        auto& counter = engine::GameObject::create("o").addComponent<Counter>();
        state.ResumeTiming();
        // Delays cycle from 0 to 0.999 s, so i = 1000 starts again at 0 and 100,000 calls put 100
        // on each delay. All are shorter than the 2.0 s frame that follows.
        for (int i = 0; i < state.range(0); ++i) counter.invoke("tick", 0.001 * (i % 1000));
        world->frame(2.0);  // every one is due
        benchmark::DoNotOptimize(counter.ticks);
        state.PauseTiming();
        world.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Invocations)->Arg(100'000)->Unit(benchmark::kMillisecond);

// Destroying objects, as a scene unload does: linear in their number.
void BM_DestroyObjects(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto world = std::make_unique<engine::World>();
        std::vector<engine::GameObject*> objects;
        {
            engine::World::Batch batch(*world);
            auto& root = engine::GameObject::create("City");
            for (int i = 0; i < state.range(0); ++i) {
                // Odd objects become children of the root and even ones have no parent, so both
                // kinds are destroyed in equal number.
                auto& o = engine::GameObject::create("o", i % 2 ? &root.transform() : nullptr);
                o.addComponent<Counter>();
                objects.push_back(&o);
            }
        }
        // Steps once before timing, so the new objects' first frame is not charged to destruction.
        world->frame(1.0 / 60);
        state.ResumeTiming();
        for (auto* o : objects) o->destroy();
        // The frame after the destroy calls is timed too, so work left until then is counted. The
        // raw pointers are not used after it.
        world->frame(1.0 / 60);
        state.PauseTiming();
        world.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DestroyObjects)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

// Reloading a scene shaped like the main scene: a few roots with deep UI and
// city subtrees, a behaviour on every fourth object. Unload and rebuild both count.
void BM_ReloadScene(benchmark::State& state) {
    engine::World world;
    const int count = static_cast<int>(state.range(0));
    engine::SceneDefinition scene{"S", nullptr, [count] {
                                      auto& canvas = engine::GameObject::create("Canvas");
                                      auto& city = engine::GameObject::create("City");
                                      engine::Transform* page = nullptr;
                                      for (int i = 0; i < count; ++i) {
                                          engine::Transform* parent = i % 2 ? &city.transform() : &canvas.transform();
                                          if (i % 10 == 0) page = parent;
                                          // Every tenth object becomes the parent of the next
                                          // nine: 20 is made under its own parent, then 21 to 29
                                          // go under 20.
                                          auto& o = engine::GameObject::create("o", i % 10 ? page : parent);
                                          if (i % 4 == 0) o.addComponent<Counter>();
                                          if (i % 10 == 0) page = &o.transform();
                                      }
                                  }};
    world.scenes().setBuildList({scene});
    // Loaded once before the loop, so each timed load has a scene to replace.
    world.scenes().loadSceneNow(0);
    world.frame(1.0 / 60);
    for (auto _ : state) {
        world.scenes().loadSceneNow(0);
        benchmark::DoNotOptimize(world.objects().size());
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ReloadScene)->Arg(2'000)->Arg(20'000)->Unit(benchmark::kMillisecond);

// A cold first pass in a fresh process: run alone with
// --benchmark_filter=Cold so nothing has warmed the pools and tables before it.
void BM_CreateObjectsCold(benchmark::State& state) { createObjects(state); }
// A single iteration, since a second would find memory already warmed by the first.
BENCHMARK(BM_CreateObjectsCold)->Arg(10'000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

// Frame cost of the object model, creation, and delayed invocations.

#include <benchmark/benchmark.h>

#include "engine/core/behaviour.h"
#include "engine/core/statics.h"
#include "engine/core/world.h"

namespace {

class Counter : public engine::Behaviour {
public:
    void Update() override { ++ticks; }
    void tick() { ++ticks; }
    std::span<const engine::Operation> operations() const override {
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
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameUpdate)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMicrosecond);

void BM_CreateObjects(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto world = std::make_unique<engine::World>();
        state.ResumeTiming();
        for (int i = 0; i < state.range(0); ++i) engine::GameObject::create("o").addComponent<Counter>();
        benchmark::DoNotOptimize(world->objects().size());
        state.PauseTiming();
        world.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CreateObjects)->Arg(10'000)->Unit(benchmark::kMillisecond);

void BM_Invocations(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto world = std::make_unique<engine::World>();
        auto& counter = engine::GameObject::create("o").addComponent<Counter>();
        state.ResumeTiming();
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

}  // namespace

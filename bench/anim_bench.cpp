// Cost of one animation update: 200 humanoid rigs (16 bones each) posed by
// their animators. Cold: the first update of a freshly built crowd (its bones
// were found when the crowd's batch closed; starting/1: the update also begins
// every character's start animation). BM_AnimateBind: that finding, alone.
// Warm: steady play, and a crowd where most characters are cross-fading (two
// clips sampled and blended per bone).

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/anim/animation_system.h"
#include "engine/anim/animator.h"
#include "engine/anim/humanoid_controller.h"
#include "engine/anim/humanoid_rig.h"
#include "engine/core/world.h"

namespace {

constexpr int kRigs = 200;
constexpr float kFrame = 1.0f / 60;

struct Crowd {
    std::unique_ptr<engine::World> world = std::make_unique<engine::World>();
    std::vector<engine::Animator*> animators;

    /// With `starting`, every character fires its start animation's trigger, so the
    /// first update also begins 200 cross-fades.
    explicit Crowd(bool starting = true) {
        engine::World::Batch batch(*world);
        for (int i = 0; i < kRigs; ++i) {
            auto& object = engine::GameObject::create("Pedestrian" + std::to_string(i));
            object.transform().setPosition({static_cast<float>(i % 20), 0, static_cast<float>(i / 20)});
            engine::HumanoidRig::build(object.transform());
            auto& a = object.addComponent<engine::Animator>(engine::HumanoidController::pedestrian());
            if (starting) a.SetTrigger("isheat" + std::to_string(1 + i % 7));
            animators.push_back(&a);
        }
    }
    void update() { world->subsystem<engine::AnimationSystem>().animate(kFrame); }
};

void BM_AnimateCold(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto crowd = std::make_unique<Crowd>(state.range(0) != 0);
        state.ResumeTiming();
        crowd->update();
        state.PauseTiming();
        crowd.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRigs);
}
BENCHMARK(BM_AnimateCold)->ArgName("starting")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
// Run alone in a fresh process (--benchmark_filter=AnimateFirstInProcess): the
// very first update, with the clips and controllers built just before it.
BENCHMARK(BM_AnimateCold)->Name("BM_AnimateFirstInProcess")->Arg(1)->Iterations(1)->Unit(benchmark::kMicrosecond);

void BM_AnimateBind(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto crowd = std::make_unique<Crowd>();
        for (auto* a : crowd->animators) a->setEnabled(false);
        state.ResumeTiming();
        for (auto* a : crowd->animators) {
            a->rebind();
            a->setEnabled(true);
        }
        state.PauseTiming();
        crowd.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRigs);
}
BENCHMARK(BM_AnimateBind)->Unit(benchmark::kMicrosecond);

void BM_AnimateWarm(benchmark::State& state) {
    Crowd crowd;
    for (int i = 0; i < 30; ++i) crowd.update();  // every start animation's fade is over
    for (auto _ : state) crowd.update();
    state.SetItemsProcessed(state.iterations() * kRigs);
}
BENCHMARK(BM_AnimateWarm)->Unit(benchmark::kMicrosecond);

void BM_AnimateCrossFading(benchmark::State& state) {
    Crowd crowd;
    for (int i = 0; i < 30; ++i) crowd.update();
    long long frame = 0;
    for (auto _ : state) {
        // A tenth of the crowd starts a 0.25 s fade each frame, so most are mid-fade.
        for (int i = static_cast<int>(frame % 10); i < kRigs; i += 10)
            crowd.animators[i]->SetTrigger("isheat" + std::to_string(1 + (i + frame) % 7));
        crowd.update();
        ++frame;
    }
    state.SetItemsProcessed(state.iterations() * kRigs);
}
BENCHMARK(BM_AnimateCrossFading)->Unit(benchmark::kMicrosecond);

}  // namespace

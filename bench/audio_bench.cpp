// What sound costs the main thread a frame: the audio subsystem's update
// (clocks, positions, distance fades, the cap) and handing the voices to
// OpenAL (the loopback device, so no sound card is needed; OpenAL's own
// mixing is left out, as a device mixes on its own thread).
// Warm: 32 voices moving every frame, all heard; the city: 32 heard among 150
// (a street of car engines and the crowd held silent by the cap). Cold: the
// frame in which 32 voices start (OpenAL buffers made, sources started).

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "present/audio_output.h"

namespace {

std::shared_ptr<const engine::AudioClip> clip(int i) {
    std::vector<std::int16_t> s(22050);
    for (std::size_t k = 0; k < s.size(); ++k) s[k] = std::int16_t(8000 * std::sin(0.01 * (i + 1) * double(k)));
    return std::make_shared<const engine::AudioClip>("clip" + std::to_string(i), std::move(s), 22050, 1);
}

struct Scene {
    std::unique_ptr<engine::World> world = std::make_unique<engine::World>();
    std::unique_ptr<present::AudioOutput> out;
    std::vector<engine::AudioSource*> sources;
    std::vector<std::shared_ptr<const engine::AudioClip>> clips;
    int frame = 0;

    Scene(int voices, bool play) {
        std::string error;
        out = present::AudioOutput::openLoopback(48000, error);
        if (!out) throw std::runtime_error(error);
        for (int i = 0; i < 8; ++i) clips.push_back(clip(i));
        engine::GameObject::create("Ears").addComponent<engine::AudioListener>();
        for (int i = 0; i < voices; ++i) {
            auto& o = engine::GameObject::create("Voice" + std::to_string(i));
            auto& s = o.addComponent<engine::AudioSource>();
            s.playOnAwake = false;
            s.loop = true;
            s.clip = clips[std::size_t(i) % clips.size()];
            // The first 32 near, the rest farther: those are the ones the cap holds silent.
            o.transform().setPosition({float(i % 8) * 2, 0, 2.0f + float(i / 8) * 3});
            if (play) s.Play();
            sources.push_back(&s);
        }
    }
    void frameOfSound() {
        ++frame;
        for (std::size_t i = 0; i < sources.size(); ++i) {
            auto& t = sources[i]->transform();
            engine::Vector3 p = t.position();
            p.x += std::sin(0.05f * float(frame + int(i))) * 0.05f;
            t.setPosition(p);
            sources[i]->setPitch(1 + 0.1f * std::sin(0.02f * float(frame)));
        }
        auto& audio = world->subsystem<engine::AudioSystem>();
        audio.update();
        out->sync(audio);
    }
};

void BM_SoundFrameWarm(benchmark::State& state) {
    Scene scene(int(state.range(0)), true);
    scene.frameOfSound();
    for (auto _ : state) scene.frameOfSound();
    state.counters["heard"] = double(scene.out->sourcesInUse());
}
BENCHMARK(BM_SoundFrameWarm)->Arg(32)->Arg(150)->Unit(benchmark::kMicrosecond);

void BM_SoundFrameCold(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto scene = std::make_unique<Scene>(32, false);
        scene->frameOfSound();
        for (auto* s : scene->sources) s->Play();
        state.ResumeTiming();
        scene->frameOfSound();
        state.PauseTiming();
        scene.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SoundFrameCold)->Unit(benchmark::kMicrosecond);

}  // namespace

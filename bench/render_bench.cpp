// Drawing the busiest mission scene at 1280 × 720, offscreen through EGL (Mesa
// llvmpipe on a machine without a GPU): the main scene with level 0's mission
// running (city, hero, 12 enemies, the HUD), plus the crowd the city will
// carry: 500 loose props, 100 cars and 200 pedestrians, made from the
// content's own meshes and templates. Each iteration is one whole frame: the
// game's frame, then the picture, finished (glFinish) so llvmpipe's threads
// have drawn it. Counters: the median frame, the median picture (the
// renderer's share of the frame) and the draw calls. With VANTORO_BENCH_PICTURES
// set to a folder, each benchmark leaves its last frame there as a PNG, to see
// what was measured.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <time.h>

#include "app/game.h"
#include "app/game_setup.h"
#include "app/screenshot.h"
#include "content/library.h"
#include "engine/core/enableable.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/template.h"
#include "engine/core/world.h"
#include "engine/anim/animator.h"
#include "engine/device/screen.h"
#include "engine/render/material.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/primitive_meshes.h"
#include "engine/render/render_quality.h"
#include "engine/render/renderer.h"
#include "engine/ui/button.h"
#include "present/gl_context.h"
#include "present/presenter.h"

namespace {

using engine::GameObject;
using engine::Vector3;

constexpr int kWidth = 1280, kHeight = 720;

struct Crowd {
    int props = 0, cars = 0, pedestrians = 0;
};

/// Leaves only the drawing and the animation of a template's copy running:
/// the crowd stands in for traffic whose own logic is not the renderer's cost.
void onlyDrawn(GameObject& root) {
    std::vector<GameObject*> stack{&root};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        for (const auto& c : o->components()) {
            auto* e = dynamic_cast<engine::Enableable*>(c.get());
            if (e && !dynamic_cast<engine::Renderer*>(e) && !dynamic_cast<engine::Animator*>(e)) e->setEnabled(false);
        }
        for (engine::Transform* child : o->transform().children()) stack.push_back(&child->gameObject());
    }
}

void addCrowd(engine::World& world, const Crowd& crowd) {
    engine::Random::seed(7);
    // Props: copies of the city's own pieces (their meshes and materials), scattered over the streets.
    std::vector<engine::MeshRenderer*> pieces;
    for (const auto& o : world.objects())
        if (auto* r = o->getComponent<engine::MeshRenderer>(); r && r->mesh() && o->activeInHierarchy())
            if (r->mesh()->triangleCount() < 2000) pieces.push_back(r);
    if (pieces.empty()) throw std::runtime_error("the city has no pieces to copy");
    for (int i = 0; i < crowd.props; ++i) {
        engine::MeshRenderer& from = *pieces[static_cast<std::size_t>(i) % pieces.size()];
        auto& prop = GameObject::create("Prop " + std::to_string(i));
        prop.setTag("Props");
        prop.transform().setPosition({engine::Random::range(-70.0f, 70.0f), 0.5f, engine::Random::range(-70.0f, 70.0f)});
        prop.transform().setLocalScale({0.3f, 0.3f, 0.3f});
        prop.addComponent<engine::MeshFilter>(from.mesh());
        prop.addComponent<engine::MeshRenderer>().setSharedMaterial(from.sharedMaterial());
    }
    // Cars: a body, a cabin and four wheels each, in five paints.
    auto body = engine::primitives::box({1.8f, 0.7f, 4.2f}), cabin = engine::primitives::box({1.6f, 0.6f, 2.0f});
    auto wheel = engine::primitives::cylinder(0.35f, 0.3f, 16);
    std::vector<std::shared_ptr<const engine::Material>> paints;
    for (engine::Color c : {engine::Color{0.8f, 0.1f, 0.1f, 1}, {0.1f, 0.3f, 0.8f, 1}, {0.9f, 0.9f, 0.9f, 1},
                            {0.1f, 0.1f, 0.1f, 1}, {0.9f, 0.7f, 0.1f, 1}})
        paints.push_back(std::make_shared<const engine::Material>("paint", c));
    auto rubber = std::make_shared<const engine::Material>("rubber", engine::Color{0.05f, 0.05f, 0.05f, 1});
    auto part = [](GameObject& car, const char* name, std::shared_ptr<const engine::Mesh> mesh,
                   std::shared_ptr<const engine::Material> material, Vector3 at) {
        auto& o = GameObject::create(name, &car.transform());
        o.transform().setLocalPosition(at);
        o.addComponent<engine::MeshFilter>(std::move(mesh));
        o.addComponent<engine::MeshRenderer>().setSharedMaterial(std::move(material));
    };
    for (int i = 0; i < crowd.cars; ++i) {
        auto& car = GameObject::create("Car " + std::to_string(i));
        car.setTag("Car");
        car.transform().setPosition({engine::Random::range(-70.0f, 70.0f), 0, engine::Random::range(-70.0f, 70.0f)});
        car.transform().setEulerAngles({0, engine::Random::range(0.0f, 360.0f), 0});
        auto paint = paints[static_cast<std::size_t>(i) % paints.size()];
        part(car, "Body", body, paint, {0, 0.7f, 0});
        part(car, "Cabin", cabin, paint, {0, 1.35f, -0.2f});
        for (int w = 0; w < 4; ++w)
            part(car, "Wheel", wheel, rubber, {w % 2 ? 0.9f : -0.9f, 0.35f, w < 2 ? 1.4f : -1.4f});
    }
    // Pedestrians: the enemy soldier's rig, animated, without its weapon logic and AI.
    std::string error;
    auto rig = content::loadTemplate("enemy", error);
    if (!rig) throw std::runtime_error(error);
    for (int i = 0; i < crowd.pedestrians; ++i) {
        GameObject& p = engine::instantiate(*rig);
        p.setName("Pedestrian " + std::to_string(i));
        p.transform().setPosition({engine::Random::range(-70.0f, 70.0f), 0, engine::Random::range(-70.0f, 70.0f)});
        onlyDrawn(p);
    }
}

class MissionPicture {
public:
    MissionPicture(const Crowd& crowd, int warmFrames, std::optional<engine::Quality> quality = std::nullopt) {
        engine::Screen::setSize(kWidth, kHeight);
        std::string error;
        m_context = present::OffscreenContext::create(kWidth, kHeight, error);
        if (!m_context) throw std::runtime_error(error);
        m_presenter = present::Presenter::create(error);
        if (!m_presenter) throw std::runtime_error(error);
        app::GameSetup setup;
        setup.frameSeconds = 1.0 / 60;
        setup.quality = quality;
        m_game = std::make_unique<app::Game>(setup);
        engine::World& world = m_game->world();
        for (int i = 0; i < 360 && world.scenes().activeSceneName() != "Vantoro_scene"; ++i) m_game->frame();
        for (int i = 0; i < 300; ++i) m_game->frame();  // the menu's loading overlay goes
        GameObject* play = world.find("Canvas/MenuPage/Levels/Strip 0/Play");
        if (!play || !play->getComponent<engine::Button>()->click()) throw std::runtime_error("no level 0 to start");
        for (int i = 0; i < 180; ++i) m_game->frame();  // the mission's loading page goes
        addCrowd(world, crowd);
        for (int i = 0; i < warmFrames; ++i) frame();  // uploads, first skinning
    }
    ~MissionPicture() {
        m_game.reset();
        m_presenter.reset();
        m_context.reset();
    }

    /// One frame; the seconds of the game's part and of the picture.
    std::pair<double, double> frame() {
        auto start = std::chrono::steady_clock::now();
        m_game->frame();
        auto drawn = std::chrono::steady_clock::now();
        m_context->bind(kWidth, kHeight);
        stats = m_presenter->draw(m_game->world(), kWidth, kHeight);
        present::finishFrame();
        auto end = std::chrono::steady_clock::now();
        return {std::chrono::duration<double>(drawn - start).count(), std::chrono::duration<double>(end - drawn).count()};
    }
    double sceneOnly() {
        m_context->bind(kWidth, kHeight);
        auto start = std::chrono::steady_clock::now();
        m_presenter->scene().draw(m_game->world(), kWidth, kHeight);
        present::finishFrame();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    /// The picture of the last frame, into VANTORO_BENCH_PICTURES/NAME.png when that is set.
    void keepPicture(const std::string& name) const {
        const char* folder = std::getenv("VANTORO_BENCH_PICTURES");
        if (!folder || !*folder) return;
        const std::string file = std::string(folder) + "/" + name + ".png";
        if (auto failure = app::writePng(file, kWidth, kHeight, m_context->readPixels()))
            std::fprintf(stderr, "%s\n", failure->c_str());
    }
    present::SceneStats stats;

private:
    std::unique_ptr<present::OffscreenContext> m_context;
    std::unique_ptr<present::Presenter> m_presenter;
    std::unique_ptr<app::Game> m_game;
};

/// CPU seconds used so far by this process's threads (the game's and llvmpipe's) and by this thread
/// alone: unlike the wall clock, what other work on the machine does not change.
double cpuSeconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

void BM_MissionPicture(benchmark::State& state) {
    Crowd crowd{static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), static_cast<int>(state.range(2))};
    std::unique_ptr<MissionPicture> scene;
    try {
        scene = std::make_unique<MissionPicture>(crowd, 10);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    std::vector<double> frames, pictures, scenes;
    for (auto _ : state) {
        scenes.push_back(scene->sceneOnly());
        auto [game, picture] = scene->frame();
        frames.push_back(game + picture);
        pictures.push_back(picture);
    }
    double frame = median(frames), picture = median(pictures);
    state.counters["median_frame_ms"] = frame * 1000;
    state.counters["median_picture_ms"] = picture * 1000;
    state.counters["renderer_share_pct"] = frame > 0 ? 100 * picture / frame : 0;
    state.counters["scene_ms"] = median(scenes) * 1000;
    state.counters["draw_calls"] = scene->stats.drawCalls;
    state.counters["renderers"] = scene->stats.instances;
    state.counters["culled"] = scene->stats.culled;
    state.counters["coarse"] = scene->stats.coarse;
    state.counters["cameras"] = scene->stats.cameras;
    state.counters["triangles"] = static_cast<double>(scene->stats.triangles);
    state.counters["too_small"] = scene->stats.tooSmall;
    scene->keepPicture("mission_" + std::to_string(crowd.props) + "_" + std::to_string(crowd.cars) + "_" +
                       std::to_string(crowd.pedestrians));
}
// Level 0 as shipped, then with the city's coming crowd.
BENCHMARK(BM_MissionPicture)->Args({0, 0, 0})->Args({500, 100, 200})->Unit(benchmark::kMillisecond)->Iterations(120);

// The crowded city at each quality level (0 low, 1 medium, 2 high), to set beside the figures above.
void BM_MissionPictureAtQuality(benchmark::State& state) {
    const auto quality = static_cast<engine::Quality>(state.range(0));
    std::unique_ptr<MissionPicture> scene;
    try {
        scene = std::make_unique<MissionPicture>(Crowd{500, 100, 200}, 10, quality);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    std::vector<double> frames, pictures;
    const double allBefore = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID), mainBefore = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    for (auto _ : state) {
        auto [game, picture] = scene->frame();
        frames.push_back(game + picture);
        pictures.push_back(picture);
    }
    const double count = static_cast<double>(std::max<std::size_t>(frames.size(), 1));
    const double all = (cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - allBefore) / count;
    const double mainThread = (cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - mainBefore) / count;
    state.SetLabel(std::string(engine::qualityName(quality)));
    // The game's thread submits and transforms every vertex (llvmpipe's vertex stage runs there);
    // llvmpipe's own threads shade the pixels.
    state.counters["main_thread_cpu_ms"] = mainThread * 1000;
    state.counters["raster_threads_cpu_ms"] = (all - mainThread) * 1000;
    state.counters["triangles"] = static_cast<double>(scene->stats.triangles);
    state.counters["too_small"] = scene->stats.tooSmall;
    state.counters["median_frame_ms"] = median(frames) * 1000;
    state.counters["median_picture_ms"] = median(pictures) * 1000;
    state.counters["draw_calls"] = scene->stats.drawCalls;
    state.counters["blob_shadows"] = scene->stats.blobShadows;
    state.counters["shadow_draw_calls"] = scene->stats.shadowDrawCalls;
    state.counters["shadow_casters"] = scene->stats.shadowCasters;
    scene->keepPicture("mission_" + std::string(engine::qualityName(quality)));
}
BENCHMARK(BM_MissionPictureAtQuality)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(120);

// The first picture of a fresh presenter: every mesh and texture uploaded, the first bone texture made.
void BM_MissionPictureCold(benchmark::State& state) {
    std::vector<double> pictures;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<MissionPicture> scene;
        try {
            scene = std::make_unique<MissionPicture>(Crowd{500, 100, 200}, 0);
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            return;
        }
        state.ResumeTiming();
        pictures.push_back(scene->frame().second);
        state.PauseTiming();
        scene.reset();
        state.ResumeTiming();
    }
    state.counters["median_picture_ms"] = median(pictures) * 1000;
}
BENCHMARK(BM_MissionPictureCold)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

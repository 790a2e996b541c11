// One frame of the busiest mission as the game plays it (level 99, twelve
// enemy spawn points, the bot playing the hero): the same frames the page
// steps in a browser (tools/web/scripts/busiest.txt), so its figure sits
// beside the browser's. The mission is set up by that script, played 3 s,
// then each iteration is one 1/60 s frame; a fresh mission every 600 frames.

#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <sstream>

#include "app/game.h"
#include "app/scenario.h"
#include "engine/core/statics.h"

namespace {

struct Mission {
    std::ostringstream out;
    std::unique_ptr<app::Game> game;
    std::unique_ptr<app::ScenarioDriver> driver;

    explicit Mission(const std::string& script) {
        engine::Statics::resetAll();
        game = std::make_unique<app::Game>(app::GameSetup{});
        driver = std::make_unique<app::ScenarioDriver>(*game, out);
        driver->run(app::parseScript(script).commands);
    }
    ~Mission() {
        driver.reset();
        game.reset();
        engine::Statics::resetAll();
    }
};

std::string busiestScript() {
    std::ifstream in(VANTORO_BENCH_SOURCE_DIR "/tools/web/scripts/busiest.txt");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void BM_BusiestMissionFrame(benchmark::State& state) {
    const std::string script = busiestScript();
    if (script.empty()) {
        state.SkipWithError("tools/web/scripts/busiest.txt is missing");
        return;
    }
    auto mission = std::make_unique<Mission>(script);
    int frames = 0;
    for (auto _ : state) {
        if (frames++ == 600) {
            state.PauseTiming();
            mission.reset();  // one game at a time: each resets the process state
            mission = std::make_unique<Mission>(script);
            frames = 1;
            state.ResumeTiming();
        }
        mission->game->frame();
    }
}
BENCHMARK(BM_BusiestMissionFrame)->Unit(benchmark::kMicrosecond)->Iterations(1800)->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

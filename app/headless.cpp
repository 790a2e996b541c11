/*
 * Runs a game to its end in one call and turns the outcome into an exit code. Script and setup
 * come first, then the game, then the optional screenshots, bot start, stats lines and audio,
 * which hook into the ScenarioDriver; after that the script, a frame count or both drive
 * everything. The per-frame hooks share the single onFrame slot, each wrapping the one set before
 * it. When the script does not fail, audio is finished before the final screenshot is taken.
 */
#include "app/headless.h"

#include "content/content_files.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <memory>

#include "app/audio_host.h"
#include "app/game.h"
#include "app/log_sink.h"
#include "app/run_probes.h"
#include "app/screenshot.h"
#include "app/scenario.h"
#include "progression/menu_page.h"
#include "progression/mission_strip.h"
#include "engine/core/log.h"
#include "engine/ui/button.h"
#include "engine/device/screen.h"

namespace app {

int runHeadless(const Options& options, std::ostream& out, std::ostream& err) {
    ParsedScript script;
    const std::string scriptName = options.script.value_or("");
    // Checked before the game is built, so a bad script fails without opening or locking the data
    // folder.
    if (options.script && !loadScriptFile(scriptName, script, err)) return kExitUsage;

    // Attached before setupFromOptions, which can already log a bad content file, and declared
    // before game, so lines written by its destructor still reach out.
    StreamLogSink sink(out);

    GameSetup setup = setupFromOptions(options);
    setup.openUrls = false;
    Game game(setup);
    if (!game.ok()) {
        err << "vantoro: " << game.error() << "\n";
        return kExitFailed;
    }

    if (options.windowSizeGiven) engine::Screen::setSize(options.windowWidth, options.windowHeight);
    std::unique_ptr<OffscreenScreenshots> screenshots;
    bool scriptDraws = std::any_of(script.commands.begin(), script.commands.end(),
                                   [](const Command& c) { return c.kind == Command::Kind::Screenshot; });
    if (options.screenshot || scriptDraws) {
        screenshots = std::make_unique<OffscreenScreenshots>();
        screenshots->showOverlay(options.overlay);
    }
    auto finalScreenshot = [&]() -> int {
        if (!options.screenshot) return kExitOk;
        if (auto failure = screenshots->take(game.world(), *options.screenshot)) {
            out.flush();
            err << "vantoro: --screenshot: " << *failure << "\n";
            return kExitFailed;
        }
        return kExitOk;
    };

    ScenarioDriver driver(game, out);
    // With no script to say which mission, the bot starts the first level the
    // way a player would: the play button of its strip, once the menu is up.
    bool missionPicked = false;
    if (options.autoplay && !options.script)
        driver.onFrame = [&] {
            if (missionPicked) return;
            MenuPage* menu = MenuPage::mee->get();
            if (!menu || menu->AllLevels.empty()) return;
            MissionStrip* first = menu->AllLevels.front().get();
            if (!first || first->myInd != 0) return;  // strips resolve their index when they start
            // Set before the click, so the bot presses play once, whatever the click does to the
            // menu.
            missionPicked = true;
            // The button, not the operation: its other bindings (the list hiding itself) run too.
            if (engine::Button* play = first->playButton.get(); !play || !play->click()) first->PlayButtonClick();
        };
    if (options.statsEvery) {
        // Sampled on frame time, which runs on while the game is paused.
        const double every = *options.statsEvery;
        double next = every;
        // The earlier hook moves into the new one, so the bot's pick still runs; mutable lets next
        // advance between calls.
        driver.onFrame = [&, every, next, picker = std::move(driver.onFrame)]() mutable {
            if (picker) picker();
            // Summed frame times can land just short of the mark; without the 1e-9 a line due at
            // 0.5 s could slip to the next frame.
            if (game.world().unscaledTime() + 1e-9 < next) return;
            // Steps from the due time, not the current one, so a late frame does not shift the
            // later marks.
            next += every;
            out << engineStatsLine(game.world()) << '\n' << std::flush;
        };
    }
    std::unique_ptr<AudioHost> audio;
    if (options.audioOut) {
        std::string why;
        audio = AudioHost::toFile(*options.audioOut, why);
        if (!audio) {
            err << "vantoro: --audio-out: " << why << "\n";
            return kExitFailed;
        }
        audio->logPlays(game.world());
        driver.onFrame = [&, before = std::move(driver.onFrame)] {
            if (before) before();
            audio->afterFrame(game.world(), game.frameSeconds());
        };
    }
    auto finishAudio = [&]() -> int {
        if (!audio) return kExitOk;
        if (auto failure = audio->finish()) {
            err << "vantoro: --audio-out: " << *failure << "\n";
            return kExitFailed;
        }
        return kExitOk;
    };
    if (screenshots)
        driver.screenshot = [&](const std::string& file) { return screenshots->take(game.world(), file); };
    if (options.script) {
        ScenarioResult result = driver.run(script.commands);
        if (result.status == ScenarioResult::Status::Failed) {
            out.flush();
            // Finishes the audio file, but its code is dropped: the script's failure decides the
            // exit code.
            finishAudio();
            err << "vantoro: " << scriptName << ": " << result.failure << "\n";
            return result.malformed ? kExitUsage : kExitFailed;
        }
        if (result.status == ScenarioResult::Status::Quit) {
            // A script that quits skips any requested frames or seconds, but still gets its final
            // screenshot.
            if (int code = finishAudio()) return code;
            return finalScreenshot();
        }
    }
    // A frame count wins over seconds, and a script with neither runs nothing more. Rounding
    // matters: 0.29 s at 100 fps multiplies to just under 29, which truncation would make 28.
    if (options.frames)
        driver.frames(*options.frames);
    else if (options.seconds)
        driver.frames(std::llround(*options.seconds * options.fps));
    else if (!options.script)
        driver.frames(std::llround(kDefaultRunSeconds * options.fps));
    if (!options.script) {
        // A plain run has no script to report to; say where it got to.
        char summary[160];
        std::snprintf(summary, sizeof summary, "vantoro: ran %lld frames, %.3f s of game time, in scene %s\n",
                      game.world().frameCount(), game.world().time(),
                      game.world().scenes().activeSceneName().c_str());
        out << summary;
    }
    out.flush();
    if (int code = finishAudio()) return code;
    return finalScreenshot();
}

}  // namespace app

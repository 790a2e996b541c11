/*
 * Runs the game in a window, from opening it to the closing summary line. Setup goes window,
 * presenter, game, audio, input; then an optional script plays at a fixed step, and a real-time
 * loop carries on until a limit or a close request. Both phases share the draw, hear and feed
 * lambdas and the framesRun counter, and both keep one order: input is fed before a frame, then
 * the frame is heard, drawn, measured and swapped. Failures return early with a message on err.
 */
#include "app/window_player.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <ostream>
#include <vector>

#include "app/audio_host.h"
#include "app/game.h"
#include "app/headless.h"
#include "app/log_sink.h"
#include "app/player_input.h"
#include "app/real_frames.h"
#include "app/scenario.h"
#include "app/screenshot.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/device/screen.h"
#include "kits/backend/analytics.h"
#include "present/gl_context.h"
#include "present/presenter.h"
#include "present/window.h"

namespace app {

// Returns kExitUsage when the options, the script text or the display prevent a start, and
// kExitFailed when the presenter, the game, a well-formed script or the final picture fails.
int runWindow(const Options& options, std::ostream& out, std::ostream& err) {
    if (options.audioOut) {
        err << "vantoro: --audio-out renders headless runs only (add --headless)\n";
        return kExitUsage;
    }
    if (!present::Window::displayAvailable()) {
        err << "vantoro: there is no display to open the window on (DISPLAY is not set).\n"
               "  Play without a window: vantoro --headless [--seconds S] [--screenshot FILE.png]\n"
               "  or in a virtual display: xvfb-run -s '-screen 0 1280x720x24' vantoro\n";
        return kExitUsage;
    }
    ParsedScript script;
    // The script is loaded before the window opens, so a script that does not load never flashes a
    // window up.
    if (options.script && !loadScriptFile(*options.script, script, err)) return kExitUsage;

    std::string error;
    present::WindowOptions windowOptions;
    windowOptions.width = options.windowWidth;
    windowOptions.height = options.windowHeight;
    windowOptions.fullscreen = options.fullscreen;
    std::unique_ptr<present::Window> window = present::Window::open(windowOptions, error);
    if (!window) {
        err << "vantoro: cannot open the window: " << error << "\n"
            << "  Play without a window: vantoro --headless [--seconds S] [--screenshot FILE.png]\n";
        return kExitUsage;
    }
    std::unique_ptr<present::Presenter> presenter = present::Presenter::create(error);
    if (!presenter) {
        err << "vantoro: cannot draw in the window: " << error << "\n";
        return kExitFailed;
    }

    presenter->devOverlay().setVisible(options.overlay);

    // Declared before the game, so it is destroyed after it and outlives everything the game does.
    StreamLogSink sink(out);

    GameSetup setup = playerSetupFromOptions(options);
    Game game(setup);
    if (!game.ok()) {
        err << "vantoro: " << game.error() << "\n";
        return kExitFailed;
    }
    engine::World& world = game.world();
    engine::Screen::setSize(window->width(), window->height());
    std::unique_ptr<AudioHost> audio = AudioHost::speakers();
    // Heard only while the window has the focus.
    auto hear = [&] {
        audio->setFocused(window->focused());
        audio->afterFrame(world, game.frameSeconds());
    };

    std::vector<double> frameTimes, drawTimes;
    // Input and size go in before a frame, so its snapshot sees them (app/player_input.h).
    PlayerInput input(*window, *presenter, world);
    // Each call adds one entry to drawTimes, including the extra draws made by capture, so that
    // list can be longer than framesRun. The calls are ordered: the picture takes the pointer and
    // overlay input first, and pictureDrawn() follows it.
    auto draw = [&] {
        presenter->draw(world, window->framebufferWidth(), window->framebufferHeight(), input.pointerForPicture(),
                        input.takeOverlayInput());
        input.pictureDrawn();
        drawTimes.push_back(presenter->lastDrawSeconds());
    };
    auto feed = [&] { input.feed(); };
    auto capture = [&](const std::string& file) -> std::optional<std::string> {
        if (auto problem = screenshotPathProblem(file)) return problem;
        int w = window->framebufferWidth(), h = window->framebufferHeight();
        if (auto problem = screenshotSizeProblem(w, h)) return problem;
        // GL leaves the back buffer undefined after a swap, so the picture is drawn again before
        // it is read. This extra draw is neither swapped nor counted as a frame.
        draw();
        return writePng(file, w, h, present::readFramebuffer(w, h));
    };

    // -1 stands for no limit, and done() ignores negative limits. A limit of 0 is a real one and
    // ends the loop before its first frame.
    long long frameLimit = -1;
    if (options.frames) frameLimit = *options.frames;
    double secondsLimit = options.seconds ? *options.seconds : -1;
    long long framesRun = 0;
    double played = 0;
    auto done = [&] {
        return window->closeRequested() || (frameLimit >= 0 && framesRun >= frameLimit) ||
               (secondsLimit >= 0 && played >= secondsLimit);
    };

    // Script frames count in framesRun but not in played: with --frames 100, a 60-frame script
    // leaves 40 frames for the loop, while --seconds starts counting after the script.
    if (options.script) {
        game.setFrameSeconds(1.0 / options.fps);
        input.setFrameSeconds(1.0 / options.fps);
        // The script's first frame needs input too; later ones are fed at the end of onFrame,
        // after the swap.
        feed();
        ScenarioDriver driver(game, out);
        driver.onFrame = [&] {
            ++framesRun;
            hear();
            draw();
            presenter->devOverlay().recordFrame(game.world().unscaledDeltaTime(), presenter->lastDrawSeconds());
            game.quality().reportFrame(game.world(), presenter->lastDrawSeconds());
            window->swap();
            feed();
        };
        driver.screenshot = capture;
        ScenarioResult result = driver.run(script.commands);
        if (result.status == ScenarioResult::Status::Failed) {
            err << "vantoro: " << *options.script << ": " << result.failure << "\n";
            return result.malformed ? kExitUsage : kExitFailed;
        }
        // Setting the limit to the frames already run makes done() true at once. A quit at frame
        // 90 therefore ends the run even with --frames 300.
        if (result.status == ScenarioResult::Status::Quit) frameLimit = framesRun;
        // A script with no --frames or --seconds ends the run with it.
        if (!options.frames && !options.seconds) frameLimit = framesRun;
    }

    // Read after the script, so the time it took does not enter the first real frame's step.
    double last = window->seconds();
    bool minimised = false;
    while (!done()) {
        feed();
        // Minimised is the desktop's background: what waits to be sent goes now.
        const bool nowMinimised = window->minimised();
        // Flushes only on the change to minimised, not on every frame spent there.
        if (nowMinimised && !minimised) kits::backend::Analytics::flush();
        minimised = nowMinimised;
        double now = window->seconds();
        // The clamped step drives both the game and the --seconds limit, so a 2 s stall counts as
        // 0.1 s played.
        double dt = realFrameSeconds(now - last);
        last = now;
        game.setFrameSeconds(dt);
        input.setFrameSeconds(dt);
        game.frame();
        hear();
        ++framesRun;
        played += dt;
        frameTimes.push_back(dt);
        draw();
        presenter->devOverlay().recordFrame(dt, presenter->lastDrawSeconds());
        game.quality().reportFrame(game.world(), presenter->lastDrawSeconds());
        // framesRun and played already include this frame, so done() tells here whether the loop
        // is about to end. The pixels must be read before the swap, which leaves the back buffer
        // undefined.
        if (options.screenshot && done()) {
            // The last frame: read it before it is shown.
            int w = window->framebufferWidth(), h = window->framebufferHeight();
            auto failure = screenshotSizeProblem(w, h);
            if (!failure) failure = writePng(*options.screenshot, w, h, present::readFramebuffer(w, h));
            if (failure) {
                err << "vantoro: --screenshot: " << *failure << "\n";
                return kExitFailed;
            }
        }
        window->swap();
    }
    char summary[200];
    // snprintf cuts the line to the buffer when the scene name is long. The medians are in
    // seconds, so 0.0167 prints as 16.7 ms; the frame median covers only the real-time loop, the
    // drawing median script frames as well.
    std::snprintf(summary, sizeof summary,
                  "vantoro: %lld frames in the window, median frame %.1f ms, drawing %.2f ms, in scene %s\n",
                  framesRun, median(frameTimes) * 1000, median(drawTimes) * 1000,
                  world.scenes().activeSceneName().c_str());
    out << summary << std::flush;
    return kExitOk;
}

}  // namespace app

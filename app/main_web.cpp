// The game in a page. Same options, game, frame and drawing as the window;
// only the host differs: the browser's animation frame calls one frame at a
// time (emscripten_set_main_loop), so nothing here may loop or block.
//
// The page (tools/web/shell.html) mounts the data folder on the browser's
// persistent storage before main runs and passes the command line. A script
// (`--script`, from the page's `?script=` or its `vantoroScript(text)`) plays
// one command step a frame at the `--fps` step; its result goes to the page's
// `Module.vantoroScriptDone(exitCode, failure)`.
//
// A phone's habits come in through the page as well: its touches (every finger
// its own pointer, app/player_input.h), its back button (the game's back key),
// a hidden page (the loop stops; a mission goes to its pause page), and the
// page's phone behind the Android bridge (kits/android/page_phone.h).

#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/audio_host.h"
#include "app/game.h"
#include "app/log_sink.h"
#include "app/headless.h"
#include "app/options.h"
#include "app/player_input.h"
#include "app/real_frames.h"
#include "app/scenario.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/device/application.h"
#include "engine/device/screen.h"
#include "engine/ui/rect_transform.h"
#include "kits/android/page_phone.h"
#include "kits/shooter/health.h"
#include "kits/shooter/hero_motor.h"
#include "progression/menu_page.h"
#include "present/presenter.h"
#include "present/window.h"

namespace {

struct Page {
    app::Options options;
    std::unique_ptr<present::Window> window;
    std::unique_ptr<present::Presenter> presenter;
    std::unique_ptr<app::Game> game;
    std::unique_ptr<app::ScenarioDriver> driver;
    std::unique_ptr<app::PlayerInput> input;
    std::unique_ptr<app::AudioHost> audio;
    double last = 0;
    bool hidden = false;
    float heroHealth = -1;  // last frame's, to feel the hits
    // Per-frame costs, for the page's `vantoroStats()`.
    std::vector<double> logicMs, drawMs, frameMs;
    std::string statsJson;
};

Page* s_page = nullptr;

// The hero took a hit since the last frame: the phone buzzes, where it can.
void feelHits(Page& page) {
    kits::shooter::HeroMotor* motor = kits::shooter::HeroMotor::instance->get();
    kits::shooter::Health* health = motor ? motor->gameObject().getComponent<kits::shooter::Health>() : nullptr;
    float now = health && app::inMission() ? health->current() : -1;
    if (now >= 0 && page.heroHealth >= 0 && now < page.heroHealth)
        EM_ASM({ if (Module.vantoroHit) Module.vantoroHit(); });
    page.heroHealth = now;
}

// The pause page of a mission in progress, as its pause button gives it.
void pauseMission(Page& page) {
    MenuPage* menu = MenuPage::mee->get();
    if (menu && app::inMission() && page.game->world().timeScale() != 0) menu->PauseButtonClick();
}

void report(const app::ScenarioResult& result) {
    int code = result.status != app::ScenarioResult::Status::Failed ? app::kExitOk
               : result.malformed                                   ? app::kExitUsage
                                                                    : app::kExitFailed;
    EM_ASM({ if (Module.vantoroScriptDone) Module.vantoroScriptDone($0, UTF8ToString($1)); }, code,
           result.failure.c_str());
}

void frame() {
    Page& page = *s_page;
    page.input->feed();
    double now = emscripten_get_now() / 1000.0;
    double start = emscripten_get_now();
    if (page.driver && page.driver->running()) {
        // Scripts step the fixed `--fps` frame, so their waits mean what they mean headless.
        page.game->setFrameSeconds(1.0 / page.options.fps);
        if (auto result = page.driver->step()) report(*result);
    } else {
        page.game->setFrameSeconds(app::realFrameSeconds(now - page.last));
        page.game->frame();
    }
    page.audio->afterFrame(page.game->world(), page.game->frameSeconds());
    const double frameSeconds = now - page.last;  // the last frame's whole length, shown to shown
    page.frameMs.push_back(frameSeconds * 1000);
    page.last = now;
    feelHits(page);
    double logicEnd = emscripten_get_now();
    present::Window& window = *page.window;
    page.presenter->draw(page.game->world(), window.framebufferWidth(), window.framebufferHeight(),
                         page.input->pointerForPicture(), page.input->takeOverlayInput());
    page.input->pictureDrawn();
    page.logicMs.push_back(logicEnd - start);
    page.drawMs.push_back(emscripten_get_now() - logicEnd);
    // With nothing stored, the first frames pick the level, as in the window.
    page.game->quality().reportPageFrame(page.game->world(), page.presenter->lastDrawSeconds(), frameSeconds);
}

double mean(const std::vector<double>& v) {
    double sum = 0;
    for (double x : v) sum += x;
    return v.empty() ? 0 : sum / v.size();
}

int startScript(const std::string& name, const std::string& text) {
    app::ParsedScript script = app::parseScript(text);
    if (!script.error.empty()) {
        std::cerr << "vantoro: " << name << ": " << script.error << "\n";
        report({app::ScenarioResult::Status::Failed, script.error});
        return app::kExitUsage;
    }
    Page& page = *s_page;
    page.game->setFrameSeconds(1.0 / page.options.fps);
    page.driver = std::make_unique<app::ScenarioDriver>(*page.game, std::cout);
    page.driver->start(std::move(script.commands));
    return app::kExitOk;
}

}  // namespace

extern "C" {

/// Starts a script on the running game (the page's `vantoroScript`): 0 started,
/// 2 malformed (reported as a failure), 3 another script is still running.
EMSCRIPTEN_KEEPALIVE int vantoro_start_script(const char* text) {
    if (!s_page || !s_page->game) return app::kExitUsage;
    if (s_page->driver && s_page->driver->running()) return 3;
    return startScript("script", text ? text : "");
}

/// The phone's back button (the page's history going back): the game's back key, escape.
EMSCRIPTEN_KEEPALIVE void vantoro_back() {
    if (s_page && s_page->input) s_page->input->tapKey(engine::KeyCode::Escape);
}

/// The page was hidden (1) or shown again (0). Hidden, the loop stops (the browser would
/// throttle it anyway), fingers and triggers let go, and a mission in progress goes to its
/// pause page, where it is found when the page shows again.
EMSCRIPTEN_KEEPALIVE void vantoro_set_hidden(int hidden) {
    if (!s_page || !s_page->game || s_page->hidden == (hidden != 0)) return;
    Page& page = *s_page;
    page.hidden = hidden != 0;
    if (page.audio) page.audio->setFocused(!page.hidden);  // a hidden page is silent
    if (page.hidden) {
        page.input->releaseAll();
        pauseMission(page);
        emscripten_pause_main_loop();
    } else {
        page.last = emscripten_get_now() / 1000.0;  // the time away is not a frame
        emscripten_resume_main_loop();
    }
}

/// A mission in progress goes to its pause page (the page's "rotate your phone" card came up).
EMSCRIPTEN_KEEPALIVE void vantoro_pause_mission() {
    if (s_page && s_page->game) pauseMission(*s_page);
}

/// Where an active interface object lies, in the page's CSS pixels from the canvas's top-left,
/// as JSON {"x", "y", "width", "height"}; "" when there is no such active object. The browser
/// test aims its fingers with it, whatever the layout.
EMSCRIPTEN_KEEPALIVE const char* vantoro_screen_rect(const char* path) {
    static std::string json;
    json.clear();
    if (!s_page || !s_page->game || !path) return "";
    engine::GameObject* object = s_page->game->world().find(path);
    auto* rect = object && object->activeInHierarchy() ? dynamic_cast<engine::RectTransform*>(&object->transform())
                                                      : nullptr;
    if (!rect) return "";
    engine::Rect r = rect->screenRect();
    char text[160];
    std::snprintf(text, sizeof text, "{\"x\":%.2f,\"y\":%.2f,\"width\":%.2f,\"height\":%.2f}", r.x,
                  engine::Screen::height() - (r.y + r.height), r.width, r.height);
    json = text;
    return json.c_str();
}

/// The median (and mean) logic, the median drawing and whole-frame (animation frame to animation
/// frame) milliseconds of the frames since the last call, as JSON.
EMSCRIPTEN_KEEPALIVE const char* vantoro_stats() {
    if (!s_page) return "{}";
    Page& page = *s_page;
    char text[240];
    std::snprintf(text, sizeof text,
                  "{\"frames\":%zu,\"logicMs\":%.3f,\"logicMeanMs\":%.3f,\"drawMs\":%.3f,\"frameMs\":%.1f,"
                  "\"scene\":\"%s\"}",
                  page.logicMs.size(), app::median(page.logicMs), mean(page.logicMs), app::median(page.drawMs),
                  app::median(page.frameMs),
                  page.game->world().scenes().activeSceneName().c_str());
    page.logicMs.clear();
    page.drawMs.clear();
    page.frameMs.clear();
    page.statsJson = text;
    return page.statsJson.c_str();
}
}

int main(int argc, char** argv) {
    app::ParseResult parsed = app::parseCommandLine(argc, argv);
    if (parsed.status != app::ParseResult::Status::Run) {
        std::cerr << "vantoro: " << parsed.message << "\n";
        return app::kExitUsage;
    }
    static Page page;
    s_page = &page;
    page.options = parsed.options;

    std::string scriptText;
    if (page.options.script) {
        if (!app::readScriptFile(*page.options.script, scriptText)) {
            std::cerr << "vantoro: cannot read script " << *page.options.script << "\n";
            report({app::ScenarioResult::Status::Failed, "cannot read script " + *page.options.script});
            return app::kExitUsage;
        }
    }

    std::string error;
    present::WindowOptions windowOptions;
    windowOptions.width = page.options.windowWidth;
    windowOptions.height = page.options.windowHeight;
    page.window = present::Window::open(windowOptions, error);
    if (!page.window) {
        std::cerr << "vantoro: cannot open the canvas: " << error << "\n";
        return app::kExitUsage;
    }
    page.presenter = present::Presenter::create(error);
    if (!page.presenter) {
        std::cerr << "vantoro: cannot draw in the canvas: " << error << "\n";
        return app::kExitFailed;
    }
    static app::StreamLogSink sink(std::cout);  // for the page's whole life

    // A hidden page runs no frames: its local clock follows the system's.
    app::GameSetup setup = app::playerSetupFromOptions(page.options);
    page.game = std::make_unique<app::Game>(setup);
    if (!page.game->ok()) {
        std::cerr << "vantoro: " << page.game->error() << "\n";
        return app::kExitFailed;
    }
    // A phone's page: the simulated phone, with what a page can do for it.
    if (engine::Application::platform() == engine::RuntimePlatform::Android)
        kits::android::installPagePhone({[](const std::string& message, const std::string& title) {
            EM_ASM({ if (Module.vantoroShare) Module.vantoroShare(UTF8ToString($0), UTF8ToString($1)); },
                   message.c_str(), title.c_str());
        }});
    page.input = std::make_unique<app::PlayerInput>(*page.window, *page.presenter, page.game->world());
    engine::Screen::setSize(page.window->width(), page.window->height());
    page.audio = app::AudioHost::speakers();
    // Browsers start Web Audio suspended until the player's first tap or key: resume it then.
    EM_ASM({
        var resume = function() {
            try {
                if (typeof AL !== "undefined" && AL.currentCtx && AL.currentCtx.audioCtx.state !== "running")
                    AL.currentCtx.audioCtx.resume();
            } catch (e) {}
        };
        document.addEventListener("pointerdown", resume, true);
        document.addEventListener("touchstart", resume, true);
        document.addEventListener("keydown", resume, true);
    });
    if (page.options.script && startScript(*page.options.script, scriptText) != app::kExitOk) return app::kExitUsage;
    page.last = emscripten_get_now() / 1000.0;
    EM_ASM({ if (Module.vantoroStarted) Module.vantoroStarted(); });
    emscripten_set_main_loop(frame, 0, false);  // 0: the browser's animation frame
    return app::kExitOk;
}

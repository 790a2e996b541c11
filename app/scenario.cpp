// The driver: runs parsed commands on the game, whole or one host frame a step.
// What each command does is its row in the command table (scenario_table.cpp).

#include "app/scenario.h"

#include <algorithm>
#include <cmath>

#include "app/game.h"
#include "app/scenario_commands.h"
#include "engine/core/world.h"

namespace app {

// The frame callback holds `game` by reference, so the game must outlive the driver.
ScenarioDriver::ScenarioDriver(Game& game, std::ostream& out)
    : m_world(game.world()),
      m_store(game.store()),
      m_frame([&game] { game.frame(); }),
      m_frameSeconds(game.frameSeconds()),
      m_out(out) {}

// Steps the bare world by a fixed `frameSeconds` with no Game around it. The world is held by
// reference and must outlive the driver.
ScenarioDriver::ScenarioDriver(engine::World& world, engine::SettingsStore& store, double frameSeconds,
                               std::ostream& out)
    : m_world(world),
      m_store(store),
      m_frame([&world, frameSeconds] { world.frame(frameSeconds); }),
      m_frameSeconds(frameSeconds),
      m_out(out) {}

void ScenarioDriver::frame() {
    m_frame();
    if (onFrame) onFrame();
}

void ScenarioDriver::frames(long long n) {
    for (long long i = 0; i < n; ++i) frame();
}

ScenarioResult ScenarioDriver::run(const std::vector<Command>& commands) {
    engine::LogCapture log;  // for `expect log`: every line since the script started
    // Points at a local, so each way out of this function clears it before the capture is
    // destroyed.
    m_log = &log;
    for (const Command& c : commands) {
        bool quit = false;
        if (auto failure = execute(c, quit)) {
            m_log = nullptr;
            return {ScenarioResult::Status::Failed, "line " + std::to_string(c.line) + ": " + *failure, m_malformed};
        }
        if (quit) {
            m_log = nullptr;
            return {ScenarioResult::Status::Quit, {}};
        }
    }
    m_log = nullptr;
    return {};
}

// Only prepares the run; the first command executes in the first step(). An existing m_stepLog is
// what marks the run as going. m_until will point into m_steps, so that list must stay unchanged
// until the script ends.
void ScenarioDriver::start(std::vector<Command> commands) {
    m_steps = std::move(commands);
    m_next = 0;
    m_framesLeft = 0;
    m_releaseAfter = engine::KeyCode::None;
    m_until = nullptr;
    m_stepLog = std::make_unique<engine::LogCapture>();
    m_log = m_stepLog.get();
}

std::optional<ScenarioResult> ScenarioDriver::step() {
    // With no script started, or after one has ended, this reports Completed without running a
    // frame.
    if (!m_stepLog) return ScenarioResult{};
    auto finish = [this](ScenarioResult result) {
        m_log = nullptr;
        m_stepLog.reset();
        m_until = nullptr;
        return result;
    };
    auto failed = [this](const Command& c, const std::string& failure) {
        return ScenarioResult{ScenarioResult::Status::Failed, "line " + std::to_string(c.line) + ": " + failure,
                              m_malformed};
    };
    // Rounds to the nearest frame: at 1/60 s a frame, 0.26 s is 15.6 and becomes 16, while 0.005 s
    // becomes 0.
    auto framesFor = [&](double seconds) { return static_cast<long long>(std::llround(seconds / m_frameSeconds)); };
    // Commands that take frames become a count of frames, one of them per step
    // (`wait until` checks its condition before each); the rest run as `run`
    // runs them.
    for (;;) {
        // The condition is tested before the frame count, so a limit of 120 frames allows 121
        // tests, the last one after the final frame.
        if (m_until) {
            auto failure = holds(*m_until);
            if (!failure) {
                m_until = nullptr;
                m_framesLeft = 0;
            } else if (m_framesLeft == 0) {
                return finish(failed(*m_until, scenario::waitUntilTimedOut(*m_until, *failure)));
            } else {
                break;
            }
        } else if (m_framesLeft > 0) {
            break;
        }
        // The result comes one step after the last frame: a script of just `frames 3` returns
        // nothing from three steps and Completed from the fourth, which runs no frame.
        if (m_next == m_steps.size()) return finish({});
        const Command& c = m_steps[m_next++];
        switch (c.kind) {
            case Command::Kind::Wait: m_framesLeft = framesFor(c.number); break;
            case Command::Kind::Frames: m_framesLeft = c.count; break;
            case Command::Kind::WaitUntil:
                // The loop goes round and tests the condition at once, so one that already holds
                // costs no frame.
                m_until = &c;
                m_framesLeft = framesFor(c.maxSeconds);
                break;
            case Command::Kind::Key:
            case Command::Kind::Hold:
                m_world.input().press(c.key);
                // At least one frame, because the release happens only in the countdown below.
                // With 0 the loop would move on to the next command with the key still down.
                m_framesLeft = c.kind == Command::Kind::Key ? 1 : std::max(1LL, framesFor(c.number));
                m_releaseAfter = c.key;
                break;
            default: {
                bool quit = false;
                if (auto failure = execute(c, quit)) return finish(failed(c, *failure));
                if (quit) return finish({ScenarioResult::Status::Quit, {}});
            }
        }
    }
    frame();
    // Released after the last counted frame has run, so the game sees the key down in each of
    // them.
    if (--m_framesLeft == 0 && m_releaseAfter != engine::KeyCode::None) {
        m_world.input().release(m_releaseAfter);
        m_releaseAfter = engine::KeyCode::None;
    }
    return std::nullopt;
}

std::optional<std::string> ScenarioDriver::execute(const Command& c, bool& quit) {
    // Dereferences m_log, so this is valid only inside run() or between start() and the end of the
    // stepped script.
    scenario::RunContext context{*this, m_world, m_store, m_out, *m_log, m_frameSeconds, screenshot};
    auto failure = scenario::rowOf(c.kind).run(context, c);
    quit = context.quit;
    m_malformed = context.malformed;
    return failure;
}

std::optional<std::string> ScenarioDriver::holds(const Command& c) {
    scenario::RunContext context{*this, m_world, m_store, m_out, *m_log, m_frameSeconds, screenshot};
    // Uses the row of the awaited expectation, not that of `wait until` itself; the command's args
    // are already that expectation's words. The text returned becomes the reason in the timeout
    // message.
    return scenario::rowOf(c.until).run(context, c);
}

}  // namespace app

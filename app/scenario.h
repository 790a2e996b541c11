#pragma once
// Scenario scripts: one command a line, `#` starts a comment. The whole script
// is parsed before anything runs, so a malformed line stops the run before it
// touches the game or its stored settings.

#include <array>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/device/input.h"

namespace engine {
class SettingsStore;
class World;
}  // namespace engine

namespace app {

class Game;

struct Command {
    enum class Kind {
        Wait, Frames, Tap, Call, Key, Hold, Clock, StoreSet, DumpStore, DumpScene,
        ExpectLog, ExpectNoLog, ExpectStore, ExpectNoStore, ExpectActive, ExpectScene, ExpectTimeScale, Quit,
        ExpectNear, ExpectCount, ExpectText, ExpectField, DumpObject, ExpectEvent,
        Ads, ExpectBanner, Screen, Screenshot, Autoplay, Scroll, ExpectSound, WaitUntil, ExpectDrawn,
        ExpectScreen  // the last: scenario_table.cpp sizes its index by it
    };
    Kind kind;
    int line = 0;
    std::string text;  ///< the line as written, for messages
    std::vector<std::string> args;
    double number = 0;
    long long count = 0;
    engine::KeyCode key = engine::KeyCode::None;
    std::array<double, 3> point{};  ///< `expect near`/`expect screen`: the position; `number` is the tolerance
    /// A target written CLASS:i: the class and i; otherwise empty and -1.
    std::string className;
    long long classIndex = -1;
    /// `wait until`: the expectation waited for (its words are `args`) and
    /// the seconds of frame time it may take.
    Kind until = Kind::Wait;
    double maxSeconds = 0;
};

struct ParsedScript {
    std::vector<Command> commands;
    std::string error;  ///< "line N: reason" when malformed
};

ParsedScript parseScript(const std::string& source);

/// The whole text of the script file at `path`; false when it cannot be opened.
bool readScriptFile(const std::string& path, std::string& text);

/// Reads and parses the script file at `path`. When it cannot be read or a
/// line is malformed, says so on `err` ("vantoro: ...") and returns false.
bool loadScriptFile(const std::string& path, ParsedScript& script, std::ostream& err);

/// One line a command, "GRAMMAR  what it does", in the order a reader learns them.
std::vector<std::string> scenarioHelpLines();

/// Outcome of running a script.
struct ScenarioResult {
    enum class Status { Completed, Quit, Failed };
    Status status = Status::Completed;
    std::string failure;  ///< "line N: ...: found ..." when Failed
    /// Failed on a line that is malformed in a way only running it shows (a
    /// `call` argument of the wrong type for its operation): exit 2, not 1.
    bool malformed = false;
};

/// Runs the commands on the game, printing dumps to `out`.
///
/// A TARGET (`call`, `expect near`, `expect text`, `expect field`, `dump object`)
/// is, in this order: an object by name or root path "A/B/C", active or not; the
/// first live behaviour of the class of that name; for `call` and `expect
/// field`, the class's static operations or fields. `CLASS:i` is the i-th live
/// behaviour of the class, counted from 0 in the creation order of their
/// objects. Live means not destroyed: inactive objects and disabled behaviours
/// count. A target with spaces is written in double quotes.
class ScenarioDriver {
public:
    ScenarioDriver(Game& game, std::ostream& out);
    /// Runs on a world the caller steps by `frameSeconds` a frame.
    ScenarioDriver(engine::World& world, engine::SettingsStore& store, double frameSeconds, std::ostream& out);
    ScenarioResult run(const std::vector<Command>& commands);
    /// Runs `n` frames.
    void frames(long long n);

    /// The same run for a host whose frames are driven from outside (a page's
    /// animation frame): `start`, then `step` once a host frame. Each step runs
    /// the commands up to the next frame and that one frame, and returns the
    /// result once the script has ended.
    void start(std::vector<Command> commands);
    std::optional<ScenarioResult> step();
    bool running() const { return m_stepLog != nullptr; }

    /// Draws the current frame into a PNG file (`screenshot FILE.png`); the
    /// reason when it cannot. Unset, the command fails saying so.
    std::function<std::optional<std::string>(const std::string& file)> screenshot;
    /// Runs after every frame the driver steps (the window draws and polls there).
    std::function<void()> onFrame;

private:
    std::optional<std::string> execute(const Command& command, bool& quit);
    /// `wait until`'s condition now: the reason it does not hold, or nothing.
    std::optional<std::string> holds(const Command& command);
    void frame();
    engine::World& m_world;
    engine::SettingsStore& m_store;
    std::function<void()> m_frame;
    double m_frameSeconds;
    bool m_malformed = false;  // the last command failed as a malformed line
    std::ostream& m_out;
    engine::LogCapture* m_log = nullptr;
    // The stepped run's state.
    std::vector<Command> m_steps;
    std::size_t m_next = 0;
    long long m_framesLeft = 0;
    engine::KeyCode m_releaseAfter = engine::KeyCode::None;
    const Command* m_until = nullptr;  ///< the `wait until` being waited out
    std::unique_ptr<engine::LogCapture> m_stepLog;
};

}  // namespace app

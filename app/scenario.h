#pragma once
// Scenario scripts: one command a line, `#` starts a comment. The whole script
// is parsed before anything runs, so a malformed line stops the run before it
// touches the game or its stored settings.

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "engine/device/input.h"
#include "engine/core/log.h"

namespace app {

class Game;

struct Command {
    enum class Kind {
        Wait, Frames, Tap, Call, Key, Hold, Clock, StoreSet, DumpStore, DumpScene,
        ExpectLog, ExpectNoLog, ExpectStore, ExpectNoStore, ExpectActive, ExpectScene, ExpectTimeScale, Quit
    };
    Kind kind;
    int line = 0;
    std::string text;  ///< the line as written, for messages
    std::vector<std::string> args;
    double number = 0;
    long long count = 0;
    engine::KeyCode key = engine::KeyCode::None;
};

struct ParsedScript {
    std::vector<Command> commands;
    std::string error;  ///< "line N: reason" when malformed
};

ParsedScript parseScript(const std::string& source);

/// Outcome of running a script.
struct ScenarioResult {
    enum class Status { Completed, Quit, Failed };
    Status status = Status::Completed;
    std::string failure;  ///< "line N: ...: found ..." when Failed
};

/// Runs the commands on the game, printing dumps to `out`.
class ScenarioDriver {
public:
    ScenarioDriver(Game& game, std::ostream& out) : m_game(game), m_out(out) {}
    ScenarioResult run(const std::vector<Command>& commands);
    /// Runs `n` frames.
    void frames(long long n);

private:
    std::optional<std::string> execute(const Command& command, bool& quit);
    Game& m_game;
    std::ostream& m_out;
    engine::LogCapture* m_log = nullptr;
};

}  // namespace app

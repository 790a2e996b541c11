#pragma once
// Inside the scenario driver: the command table and what its rows share.
// Each command is one row (name, grammar, help line, parse, run); the parser,
// the runner and the help text all read the same rows. A new command is a new
// row in scenario_table.cpp with its functions beside the others of its kind.

#include <functional>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/scenario.h"
#include "engine/store/settings_store.h"

namespace engine {
class Component;
class GameObject;
}  // namespace engine

namespace app::scenario {

/// What a running command reaches: the game, the output, the log since the
/// script started, and the driver for commands that take frames.
struct RunContext {
    ScenarioDriver& driver;
    engine::World& world;
    engine::SettingsStore& store;
    std::ostream& out;
    const engine::LogCapture& log;
    double frameSeconds;
    const std::function<std::optional<std::string>(const std::string&)>& screenshot;
    bool quit = false;
    bool malformed = false;  ///< the failure is a malformed line (exit 2), not a failed expectation

    long long framesFor(double seconds) const;
};

struct CommandRow;
/// The reason a line is malformed, or nothing. `rest` is the line after the
/// command's name, with the comment removed.
using ParseFn = std::optional<std::string> (*)(const CommandRow& row, const std::string& rest, Command& c);
/// The reason the command failed (the script ends with exit 1), or nothing.
using RunFn = std::optional<std::string> (*)(RunContext& context, const Command& c);

struct CommandRow {
    const char* name;     ///< one word, or two for a family (`expect log`, `dump store`, `wait until`)
    Command::Kind kind;
    const char* grammar;  ///< as the help text and the usage messages write it
    const char* help;     ///< what it does, one line
    ParseFn parse;  ///< null: the command takes no words
    RunFn run;
};

/// "expected 'GRAMMAR'", the message of a line that does not fit the row.
std::string usage(const CommandRow& row);

std::span<const CommandRow> commandTable();
const CommandRow& rowOf(Command::Kind kind);

/// The message for a line that names no command of a family (`expect colour`),
/// or nothing when `word` starts no family.
std::optional<std::string> unknownInFamily(const std::string& word, const std::string& what);

// Words and numbers, shared by the rows' parsers.

/// Splits into at most `maxParts` words; the last keeps the rest of the line (0: no limit).
std::vector<std::string> split(std::string_view line, std::size_t maxParts);
bool parseDouble(const std::string& text, double& out);
bool parseCount(const std::string& text, long long& out);
std::string trimmed(std::string_view text);
/// Takes the next word off `rest`; a word starting with a double quote runs to
/// the closing quote, so names with spaces can be targets.
bool takeWord(std::string_view& rest, std::string& word, bool& quoted, std::string& error);
/// "NAME… LAST": a name that may hold spaces (and may be quoted) and its last word.
void nameAndLastWord(const std::string& text, std::string& name, std::string& last);
std::string formatNumber(double v);
/// "int 3", "float 0.5", "string text": a stored entry as dumps and failures show it.
std::string describe(const engine::SettingsStore::Entry& e);

// A year of game time at 1000 fps; anything longer is a typo, not a test.
constexpr double kMaxScriptSeconds = 365.0 * 24 * 3600;

// Targets (scenario_targets.cpp).

/// Fills the command's class reference when `target` is CLASS:i (unquoted).
bool parseTarget(Command& c, const std::string& target, bool quoted, std::string& error);
/// "TARGET N1 … Nk TOL": a target, `coordinates` numbers (at most three) into `c.point` and a
/// tolerance from 0 into `c.number`; `c.args` keeps the words as written.
std::optional<std::string> parseTargetAt(const CommandRow& row, const std::string& rest, Command& c,
                                         std::size_t coordinates);
/// Scripts name classes as the property registry knows them.
bool classMayExist(std::string_view name);
bool isOfClass(const engine::Component& c, std::string_view className);
/// The registered name of the component's own class, else its C++ name.
std::string classNameOf(const engine::Component& c);
engine::GameObject* findObject(engine::World& world, const std::string& name, bool includeInactive);

/// What a TARGET names in the world right now.
struct Resolved {
    engine::GameObject* object = nullptr;
    engine::Component* component = nullptr;  // a class reference (or a class name)
    std::string error;                       // a class reference past the live ones
    engine::GameObject* objectOf() const;
};
Resolved resolve(engine::World& world, const Command& c);

// The rows' functions, by the file that holds them.

// scenario_basic.cpp: frames, input, clock, store, dumps, calls, pictures.
std::optional<std::string> parseWait(const CommandRow&, const std::string&, Command&);
std::optional<std::string> parseFrames(const CommandRow&, const std::string&, Command&);
std::optional<std::string> parseTap(const CommandRow&, const std::string&, Command&);
std::optional<std::string> parseScroll(const CommandRow&, const std::string&, Command&);
std::optional<std::string> parseCall(const CommandRow&, const std::string&, Command&);
std::optional<std::string> parseKey(const CommandRow&, const std::string&, Command&);
std::optional<std::string> parseHold(const CommandRow&, const std::string&, Command&);
std::optional<std::string> parseClock(const CommandRow&, const std::string&, Command&);
std::optional<std::string> parseStoreSet(const CommandRow&, const std::string&, Command&);
std::optional<std::string> parseDumpStoreOrScene(const CommandRow&, const std::string&, Command&);
std::optional<std::string> parseAutoplay(const CommandRow&, const std::string&, Command&);
std::optional<std::string> parseScreen(const CommandRow&, const std::string&, Command&);
std::optional<std::string> parseScreenshot(const CommandRow&, const std::string&, Command&);
std::optional<std::string> runWait(RunContext&, const Command&);
std::optional<std::string> runFrames(RunContext&, const Command&);
std::optional<std::string> runTap(RunContext&, const Command&);
std::optional<std::string> runScroll(RunContext&, const Command&);
std::optional<std::string> runCall(RunContext&, const Command&);
std::optional<std::string> runKey(RunContext&, const Command&);
std::optional<std::string> runHold(RunContext&, const Command&);
std::optional<std::string> runClock(RunContext&, const Command&);
std::optional<std::string> runStoreSet(RunContext&, const Command&);
std::optional<std::string> runDumpStore(RunContext&, const Command&);
std::optional<std::string> runDumpScene(RunContext&, const Command&);
std::optional<std::string> runAutoplay(RunContext&, const Command&);
std::optional<std::string> runScreen(RunContext&, const Command&);
std::optional<std::string> runScreenshot(RunContext&, const Command&);
std::optional<std::string> runQuit(RunContext&, const Command&);

// scenario_expects.cpp: the expectations, and waiting until one holds;
// registered fields read and dumped by name.
std::optional<std::string> parseDumpObject(const CommandRow&, const std::string&, Command&);
std::optional<std::string> runDumpObject(RunContext&, const Command&);
std::optional<std::string> parseExpectLog(const CommandRow&, const std::string&, Command&);
std::optional<std::string> parseExpectNoLog(const CommandRow&, const std::string&, Command&);
std::optional<std::string> parseExpectStore(const CommandRow&, const std::string&, Command&);
std::optional<std::string> parseExpectNoStore(const CommandRow&, const std::string&, Command&);
std::optional<std::string> parseExpectActive(const CommandRow&, const std::string&, Command&);
std::optional<std::string> parseExpectScene(const CommandRow&, const std::string&, Command&);
std::optional<std::string> parseExpectTimeScale(const CommandRow&, const std::string&, Command&);
// scenario_sound.cpp
std::optional<std::string> parseExpectSound(const CommandRow&, const std::string&, Command&);
std::optional<std::string> runExpectSound(RunContext&, const Command&);
std::optional<std::string> parseExpectNear(const CommandRow&, const std::string&, Command&);
std::optional<std::string> parseExpectCount(const CommandRow&, const std::string&, Command&);
std::optional<std::string> parseExpectText(const CommandRow&, const std::string&, Command&);
std::optional<std::string> parseExpectField(const CommandRow&, const std::string&, Command&);
std::optional<std::string> parseExpectEvent(const CommandRow&, const std::string&, Command&);
std::optional<std::string> parseWaitUntil(const CommandRow&, const std::string&, Command&);
std::optional<std::string> runExpectLog(RunContext&, const Command&);
std::optional<std::string> runExpectNoLog(RunContext&, const Command&);
std::optional<std::string> runExpectStore(RunContext&, const Command&);
std::optional<std::string> runExpectNoStore(RunContext&, const Command&);
std::optional<std::string> runExpectActive(RunContext&, const Command&);
std::optional<std::string> runExpectScene(RunContext&, const Command&);
std::optional<std::string> runExpectTimeScale(RunContext&, const Command&);
std::optional<std::string> runExpectNear(RunContext&, const Command&);

// scenario_view.cpp: what the main camera shows.
std::optional<std::string> parseExpectDrawn(const CommandRow&, const std::string&, Command&);
std::optional<std::string> runExpectDrawn(RunContext&, const Command&);
std::optional<std::string> parseExpectScreen(const CommandRow&, const std::string&, Command&);
std::optional<std::string> runExpectScreen(RunContext&, const Command&);
std::optional<std::string> runExpectCount(RunContext&, const Command&);
std::optional<std::string> runExpectText(RunContext&, const Command&);
std::optional<std::string> runExpectField(RunContext&, const Command&);
std::optional<std::string> runExpectEvent(RunContext&, const Command&);
std::optional<std::string> runWaitUntil(RunContext&, const Command&);
/// The failure of a `wait until` whose condition did not hold in time.
std::string waitUntilTimedOut(const Command& c, const std::string& lastFailure);

// scenario_ads.cpp: the simulated ad networks and the banner slots.
std::optional<std::string> parseAds(const CommandRow&, const std::string&, Command&);
std::optional<std::string> parseExpectBanner(const CommandRow&, const std::string&, Command&);
std::optional<std::string> runAds(RunContext&, const Command&);
std::optional<std::string> runExpectBanner(RunContext&, const Command&);

}  // namespace app::scenario

// The scenario commands, one row each: the parser, the runner and the help
// text read this table and nothing else.

#include <algorithm>
#include <array>

#include "app/scenario_commands.h"

namespace app {

namespace scenario {

namespace {

using K = Command::Kind;

// In the order a reader learns them; the help text keeps it.
const CommandRow kRows[] = {
    {"wait", K::Wait, "wait SECONDS", "run frames for SECONDS of unscaled frame time", parseWait, runWait},
    {"wait until", K::WaitUntil, "wait until active NAME true|false [max SECONDS]",
     "run frames until the object is (in)active; failing after SECONDS (60 when not given) like an expect",
     parseWaitUntil, runWaitUntil},
    {"wait until", K::WaitUntil, "wait until field TARGET FIELD VALUE [max SECONDS]",
     "run frames until the registered field has VALUE; failing after SECONDS (60 when not given)", parseWaitUntil,
     runWaitUntil},
    {"frames", K::Frames, "frames COUNT", "run COUNT frames", parseFrames, runFrames},
    {"tap", K::Tap, "tap NAME", "click the button on the active object NAME (or a path A/B/C)", parseTap, runTap},
    {"scroll", K::Scroll, "scroll NAME DY", "scroll the scroll view on NAME or above it by DY reference units",
     parseScroll, runScroll},
    {"call", K::Call, "call NAME OPERATION [ARG]",
     "call an operation by name on TARGET (an object, CLASS or CLASS:i) or a class's static one", parseCall,
     runCall},
    {"key", K::Key, "key NAME", "press a key for one frame", parseKey, runKey},
    {"hold", K::Hold, "hold NAME SECONDS", "hold a key for SECONDS", parseHold, runHold},
    {"clock", K::Clock, "clock +HOURS", "move the local clock by HOURS (negative moves it back)", parseClock,
     runClock},
    {"store set", K::StoreSet, "store set KEY int|float|string VALUE", "write a stored key", parseStoreSet,
     runStoreSet},
    {"dump store", K::DumpStore, "dump store", "print every stored key", parseDumpStoreOrScene, runDumpStore},
    {"dump scene", K::DumpScene, "dump scene", "print the object tree", parseDumpStoreOrScene, runDumpScene},
    {"dump object", K::DumpObject, "dump object TARGET", "print the object's every registered field",
     parseDumpObject, runDumpObject},
    {"expect log", K::ExpectLog, "expect log TEXT", "some log line so far contains TEXT", parseExpectLog,
     runExpectLog},
    {"expect nolog", K::ExpectNoLog, "expect nolog TEXT", "no log line so far contains TEXT", parseExpectNoLog,
     runExpectNoLog},
    {"expect store", K::ExpectStore, "expect store KEY VALUE", "the stored value", parseExpectStore,
     runExpectStore},
    {"expect nostore", K::ExpectNoStore, "expect nostore KEY", "the key is not stored", parseExpectNoStore,
     runExpectNoStore},
    {"expect active", K::ExpectActive, "expect active NAME true|false", "the object is active in the tree or not",
     parseExpectActive, runExpectActive},
    {"expect scene", K::ExpectScene, "expect scene NAME", "the current scene", parseExpectScene, runExpectScene},
    {"expect timescale", K::ExpectTimeScale, "expect timescale NUMBER", "the time scale", parseExpectTimeScale,
     runExpectTimeScale},
    {"expect near", K::ExpectNear, "expect near TARGET X Y Z TOL", "the target's world position is within TOL",
     parseExpectNear, runExpectNear},
    {"expect count", K::ExpectCount, "expect count CLASS|tag:TAG|name:TEXT N", "N live objects of that kind",
     parseExpectCount, runExpectCount},
    {"expect text", K::ExpectText, "expect text PATH TEXT", "the label at PATH reads TEXT (the rest of the line)",
     parseExpectText, runExpectText},
    {"expect field", K::ExpectField, "expect field TARGET FIELD VALUE",
     "a registered field (instance or static; Class.field picks the component; \"\" is the empty text)", parseExpectField,
     runExpectField},
    {"expect event", K::ExpectEvent, "expect event NAME [PARAM=VALUE ...]",
     "an analytics event NAME was sent with at least those parameters", parseExpectEvent, runExpectEvent},
    {"expect banner", K::ExpectBanner, "expect banner 1|2 top|bottom|hidden", "where that banner is drawn, or not",
     parseExpectBanner, runExpectBanner},
    {"expect sound", K::ExpectSound, "expect sound NAME [playing|stopped]",
     "the AudioSource on object NAME (or a voice of the sound NAME) plays now / does not; alone: it played in this run",
     parseExpectSound, runExpectSound},
    {"ads", K::Ads,
     "ads A banner|interstitial|rewarded fill|nofill|fail TEXT | ads B video|rewardedVideo ready|notready | ads "
     "close | ads tap banner 1|2",
     "the simulated ad networks: force a fill or failure, close the shown ad, tap a banner", parseAds, runAds},
    {"screen", K::Screen, "screen WIDTH HEIGHT", "the screen becomes WIDTH x HEIGHT pixels", parseScreen,
     runScreen},
    {"screenshot", K::Screenshot, "screenshot FILE.png", "draw the current frame into a PNG file",
     parseScreenshot, runScreenshot},
    {"autoplay", K::Autoplay, "autoplay on|off", "the bot plays the hero / hands the input back", parseAutoplay,
     runAutoplay},
    {"quit", K::Quit, "quit", "stop the script and the run", nullptr, runQuit},
};

}  // namespace

// Views the static array without copying it, so spans and row pointers stay valid for the whole
// run. The order matters beyond the help text: name lookup in rowFor and the per-kind lookup in
// rowOf both take the first match, which settles the two "wait until" rows. Those two share a
// kind, parser and runner and differ in grammar and help.
std::span<const CommandRow> commandTable() { return kRows; }

// Finds a row from its kind, where parseScript finds it from the words of a line. The returned
// reference points into the static table and does not expire.
const CommandRow& rowOf(Command::Kind kind) {
    // Kinds are few; the table is searched once per kind and kept.
    static const auto byKind = [] {
        // The size relies on WaitUntil having the highest value in Command::Kind. A kind added
        // after it must replace it here, because the loop below indexes with [], which does not
        // check bounds. The braces start every slot at null, which the loop reads as "not filled
        // yet".
        std::array<const CommandRow*, static_cast<std::size_t>(Command::Kind::WaitUntil) + 1> rows{};
        // The first row of a kind wins. WaitUntil has two rows, so its slot keeps the `wait until
        // active` form and the `wait until field` row is passed over.
        for (const CommandRow& row : kRows)
            if (!rows[static_cast<std::size_t>(row.kind)]) rows[static_cast<std::size_t>(row.kind)] = &row;
        return rows;
    }();
    // at() throws std::out_of_range for a value beyond the array. A kind inside the range but
    // without a row would leave a null pointer here, so each kind passed in needs a row in the
    // table.
    return *byKind.at(static_cast<std::size_t>(kind));
}

// Chooses the message after rowFor has found no row. It helps when the first word opens a two-word
// command but the second does not fit: `expect foo` gives "unknown expectation 'foo'". A bare
// `expect` arrives with an empty `what` and shows empty quotes.
std::optional<std::string> unknownInFamily(const std::string& word, const std::string& what) {
    if (word == "expect") return "unknown expectation '" + what + "'";
    if (word == "dump") return std::string("expected 'dump store' or 'dump scene'");
    // The row's own grammar is quoted, so the message follows the table: "expected 'store set KEY
    // int|float|string VALUE'".
    if (word == "store") return usage(rowOf(Command::Kind::StoreSet));
    // No value means the word starts no such family, and parseScript falls back to "unknown
    // command".
    return std::nullopt;
}

}  // namespace scenario

// Builds one line per row in table order, with the grammar padded so that the help texts line up.
// The first pass measures the longest grammar, the second writes the lines.
std::vector<std::string> scenarioHelpLines() {
    std::size_t width = 0;
    for (const auto& row : scenario::commandTable()) width = std::max(width, std::string_view(row.grammar).size());
    // Without the cap the very long `ads` grammar would push every help text far to the right.
    width = std::min<std::size_t>(width, 48);  // a longer grammar takes its own line's room
    std::vector<std::string> lines;
    for (const auto& row : scenario::commandTable()) {
        std::string line = row.grammar;
        // The size test comes before the subtraction because both sides are unsigned: for a
        // grammar longer than `width` the difference would wrap to a huge count. With width 48,
        // "quit" gets 44 spaces, while the `ads` row gets none.
        line += line.size() < width ? std::string(width - line.size(), ' ') : std::string();
        // The two spaces are added apart from the padding, so a grammar that fills or exceeds the
        // column still stands clear of its help text.
        lines.push_back(line + "  " + row.help);
    }
    return lines;
}

}  // namespace app

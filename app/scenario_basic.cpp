// The commands that act: frames, input, calls, the clock, the store, dumps
// and pictures.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <ostream>
#include <sstream>

#include "app/scenario_commands.h"
#include "app/screenshot.h"
#include "engine/core/behaviour.h"
#include "engine/core/property_registry.h"
#include "engine/core/world.h"
#include "engine/device/local_clock.h"
#include "engine/device/screen.h"
#include "engine/ui/button.h"
#include "engine/ui/scroll_rect.h"
#include "kits/shooter/autoplay_bot.h"

namespace app::scenario {

namespace {

// Far past any list's length; a larger distance is a typo.
constexpr double kMaxScrollUnits = 1e7;
// That is 31,536,000 seconds, the value of kMaxScriptSeconds, at 1000 frames a second. `frames`
// takes a count with no seconds behind it, so it needs its own bound. The number does not fit in
// 32 bits.
constexpr long long kMaxScriptFrames = 31'536'000'000LL;
// Comes to 87,840,000 hours. Counting 366 days in a year puts the bound slightly above the true
// length of ten thousand years, so no move within the calendar is refused by it.
constexpr double kMaxClockHours = 10'000.0 * 366 * 24;

// Shared by `wait` and `hold`. Zero passes: for `wait` it means no frames, while runHold raises it
// to one. The upper bound also refuses an infinite value.
std::optional<std::string> parseSeconds(const std::string& text, double& out) {
    if (!parseDouble(text, out) || out < 0) return "'" + text + "' is not a number of seconds";
    if (out > kMaxScriptSeconds) return "'" + text + "' seconds is longer than a run can be";
    return std::nullopt;
}

// Walks the tree depth first, two spaces of indent per level. Children of an inactive object are
// printed too, so the dump shows the whole hierarchy and not just what is running.
void dumpObject(std::ostream& out, const engine::GameObject& o, int depth) {
    out << std::string(static_cast<std::size_t>(depth) * 2, ' ') << o.name() << (o.activeSelf() ? " [on]" : " [off]");
    // The mark is for an object whose own flag is on but which an ancestor keeps off. When its own
    // flag is off, [off] has already said why it is inactive.
    if (o.activeSelf() && !o.activeInHierarchy()) out << " (inactive parent)";
    if (o.persistent()) out << " (persistent)";
    out << " :";
    for (const auto& c : o.components()) out << ' ' << c->typeName();
    out << '\n';
    for (engine::Transform* child : o.transform().children()) dumpObject(out, child->gameObject(), depth + 1);
}

// The last parameter takes what is left of the line, so a one-parameter
// operation gets the whole text as it always has.
std::vector<std::string> argumentsFor(int arity, const std::optional<std::string>& rest) {
    // No text at all gives no arguments, which differs from one empty argument.
    if (!rest) return {};
    // With arity 3, "a b c d" becomes "a", "b" and "c d". The clamp to 1 matters because split()
    // reads 0 as "no limit" and would cut the text into single words.
    return split(*rest, static_cast<std::size_t>(arity < 1 ? 1 : arity));
}

// False with `error` when the arguments do not fit the operation (count or type).
bool callBehaviour(engine::Behaviour& b, const engine::Operation& op, const std::optional<std::string>& rest,
                   std::string& error) {
    // With at most one parameter the text is passed on uncut, blanks included. nullopt tells the
    // operation that the script gave no argument.
    if (op.arity <= 1) return op.call(b, rest ? std::optional<std::string_view>(*rest) : std::nullopt, error);
    auto words = argumentsFor(op.arity, rest);
    // The views point into `words`, so that vector must stay alive and unchanged until invoke
    // returns.
    std::vector<std::string_view> texts(words.begin(), words.end());
    return op.invoke(b, texts, error);
}

// The static counterpart of callBehaviour, with the same split and the same meaning of false. The
// overload of `fn` taking an optional text serves up to one parameter, the one taking a span
// serves more.
bool callStatic(const engine::StaticOperations::Fn& fn, const std::optional<std::string>& rest, std::string& error) {
    if (fn.arity() <= 1) return fn(rest ? std::optional<std::string_view>(*rest) : std::nullopt, error);
    auto words = argumentsFor(fn.arity(), rest);
    std::vector<std::string_view> texts(words.begin(), words.end());
    return fn(std::span<const std::string_view>(texts), error);
}

}  // namespace

std::string describe(const engine::SettingsStore::Entry& e) {
    return std::string(engine::SettingsStore::typeName(e.type)) + " " + engine::SettingsStore::valueText(e);
}

// Rounds to the nearest frame, so a short time can become none: with frameSeconds at 0.02, 0.5 s
// gives 25 frames and 0.005 s gives 0. A caller that needs at least one frame must see to it
// itself, as runHold does. frameSeconds must not be zero.
long long RunContext::framesFor(double seconds) const {
    return static_cast<long long>(std::llround(seconds / frameSeconds));
}

std::optional<std::string> parseWait(const CommandRow& row, const std::string& rest, Command& c) {
    // A limit of one word keeps the whole remainder together, so the size test fails just for an
    // empty line, and extra words end up quoted in parseSeconds' message.
    c.args = split(rest, 1);
    if (c.args.size() != 1) return usage(row);
    return parseSeconds(c.args[0], c.number);
}

std::optional<std::string> runWait(RunContext& x, const Command& c) {
    // Seconds become frames here and not in the parser, because the frame length belongs to the
    // run's context.
    x.driver.frames(x.framesFor(c.number));
    return std::nullopt;
}

std::optional<std::string> parseFrames(const CommandRow& row, const std::string& rest, Command& c) {
    c.args = split(rest, 1);
    if (c.args.size() != 1) return usage(row);
    if (!parseCount(c.args[0], c.count)) return "'" + c.args[0] + "' is not a number of frames";
    // Checked after parseCount, so text that is no number and a number that is too large get
    // different messages.
    if (c.count > kMaxScriptFrames) return "'" + c.args[0] + "' frames is longer than a run can be";
    return std::nullopt;
}

std::optional<std::string> runFrames(RunContext& x, const Command& c) {
    x.driver.frames(c.count);
    return std::nullopt;
}

std::optional<std::string> parseTap(const CommandRow& row, const std::string& rest, Command& c) {
    c.args = split(rest, 1);
    if (c.args.size() != 1) return usage(row);
    // Quoted like a TARGET ("Main Camera") means the same name.
    std::string& name = c.args[0];
    // The length test keeps a lone quote from being taken as both the opening and the closing one.
    if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
    return std::nullopt;
}

// Presses the button through its click() and advances no frame itself. Whatever the game does on a
// later frame needs a `wait` or `frames` line before it can be checked.
std::optional<std::string> runTap(RunContext& x, const Command& c) {
    engine::GameObject* o = x.world.find(c.args[0]);
    if (!o) return "tap " + c.args[0] + ": no active object of that name";
    auto* button = o->getComponent<engine::Button>();
    if (!button) return "tap " + c.args[0] + ": the object has no button";
    if (!button->click()) return "tap " + c.args[0] + ": the button is not interactable";
    return std::nullopt;
}

std::optional<std::string> parseScroll(const CommandRow& row, const std::string& rest, Command& c) {
    // The name may hold spaces: the last word is the distance.
    std::string name, dy;
    nameAndLastWord(rest, name, dy);
    if (name.empty()) return usage(row);
    // isfinite is needed beside the bound: a NaN compares false with everything and would pass the
    // fabs test alone.
    if (!parseDouble(dy, c.number) || !std::isfinite(c.number) || std::fabs(c.number) > kMaxScrollUnits)
        return "'" + dy + "' is not a distance (reference units, up positive)";
    c.args = {name, dy};
    return std::nullopt;
}

std::optional<std::string> runScroll(RunContext& x, const Command& c) {
    engine::GameObject* o = x.world.find(c.args[0]);
    if (!o) return "scroll " + c.args[0] + ": no active object of that name";
    // The view itself, or something inside it (its content).
    engine::ScrollRect* view = nullptr;
    // Climbs from the object towards the root and stops at the nearest active, enabled view. A
    // disabled one is passed over, and the climb goes on to its parents.
    for (engine::Transform* t = &o->transform(); t && !view; t = t->parent())
        if (auto* v = t->gameObject().getComponent<engine::ScrollRect>(); v && v->isActiveAndEnabled()) view = v;
    if (!view) return "scroll " + c.args[0] + ": no active scroll view on it or above it";
    // The parser's bound of 1e7 is below 2^24, so whole distances convert to float exactly.
    view->scrollBy(static_cast<float>(c.number));
    return std::nullopt;
}

// Leaves the target, the operation and, if there is more text, the untouched remainder in c.args.
// runCall tells "no argument" from "argument" by whether that third entry exists.
std::optional<std::string> parseCall(const CommandRow& row, const std::string& rest, Command& c) {
    std::string_view t = rest;
    std::string target, error;
    bool quoted = false;
    if (!takeWord(t, target, quoted, error)) return error;
    auto a = split(t, 2);
    // An empty target counts as missing just when it was not quoted.
    if ((target.empty() && !quoted) || a.empty()) return usage(row);
    if (!parseTarget(c, target, quoted, error)) return error;
    c.args = {target};
    c.args.insert(c.args.end(), a.begin(), a.end());
    return std::nullopt;
}

// Looks for the operation on the named object's behaviours, then on the component of a class
// reference, then among the static operations. An unknown name fails the command, arguments that
// do not fit mark the line malformed, and an unknown operation on a known target is logged while
// the script goes on.
std::optional<std::string> runCall(RunContext& x, const Command& c) {
    const std::string& name = c.args[0];
    const std::string& operation = c.args[1];
    std::optional<std::string> rest;
    if (c.args.size() > 2) rest = c.args[2];
    Resolved target = resolve(x.world, c);
    if (!target.error.empty()) return "call " + name + ": " + target.error;
    // Arguments that do not fit the operation make the line malformed: the run stops with exit 2.
    auto misfit = [&](const std::string& owner, const std::string& error) -> std::optional<std::string> {
        x.malformed = true;
        return "call " + name + " " + operation + ": " + owner + "." + operation + " " + error;
    };
    std::string error;
    if (target.object) {
        // The first behaviour that has the operation decides the outcome. If the arguments do not
        // fit it, later components are not tried.
        for (const auto& component : target.object->components())
            if (auto* b = dynamic_cast<engine::Behaviour*>(component.get()))
                if (const engine::Operation* op = b->findOperation(operation)) {
                    if (!callBehaviour(*b, *op, rest, error)) return misfit(b->typeName(), error);
                    return std::nullopt;
                }
        engine::Log::error("call " + name + " " + operation + ": no behaviour on " + name + " has that operation");
        return std::nullopt;
    }
    // The cast of a null component yields null, so a target that resolved to nothing falls through
    // to the static operations.
    if (auto* b = dynamic_cast<engine::Behaviour*>(target.component))
        if (const engine::Operation* op = b->findOperation(operation)) {
            if (!callBehaviour(*b, *op, rest, error)) return misfit(b->typeName(), error);
            return std::nullopt;
        }
    // For a reference such as CLASS:0 the static owner is the class name without the index;
    // otherwise it is the target as written.
    const std::string& owner = c.classIndex >= 0 ? c.className : name;
    if (auto fn = engine::StaticOperations::find(owner, operation)) {
        if (!callStatic(fn, rest, error)) return misfit(owner, error);
        return std::nullopt;
    }
    // The operation was not found by now. A live component or a known owner means that just the
    // operation is wrong, which is logged; otherwise the name itself is unknown and the command
    // fails below.
    if (target.component || engine::StaticOperations::hasOwner(owner)) {
        engine::Log::error("call " + name + " " + operation + ": " + owner + " has no such operation");
        return std::nullopt;
    }
    return "call " + name + ": no object or class of that name";
}

std::optional<std::string> parseKey(const CommandRow& row, const std::string& rest, Command& c) {
    c.args = split(rest, 1);
    if (c.args.size() != 1) return usage(row);
    // The engine:: prefix is needed because this function has the same name and would hide the
    // engine's.
    auto key = engine::parseKey(c.args[0]);
    if (!key) return "unknown key '" + c.args[0] + "'";
    c.key = *key;
    return std::nullopt;
}

// The frame between press and release lets the game run once with the key down; without it both
// would happen between two frames.
std::optional<std::string> runKey(RunContext& x, const Command& c) {
    x.world.input().press(c.key);
    x.driver.frames(1);
    x.world.input().release(c.key);
    return std::nullopt;
}

std::optional<std::string> parseHold(const CommandRow& row, const std::string& rest, Command& c) {
    c.args = split(rest, 2);
    if (c.args.size() != 2) return usage(row);
    auto key = engine::parseKey(c.args[0]);
    if (!key) return "unknown key '" + c.args[0] + "'";
    c.key = *key;
    return parseSeconds(c.args[1], c.number);
}

std::optional<std::string> runHold(RunContext& x, const Command& c) {
    x.world.input().press(c.key);
    // A hold shorter than half a frame rounds to zero frames, so it is raised to one for the same
    // reason as in runKey.
    x.driver.frames(std::max(1LL, x.framesFor(c.number)));
    x.world.input().release(c.key);
    return std::nullopt;
}

std::optional<std::string> parseClock(const CommandRow& row, const std::string& rest, Command& c) {
    c.args = split(rest, 1);
    if (c.args.size() != 1) return usage(row);
    if (!parseDouble(c.args[0], c.number)) return "'" + c.args[0] + "' is not a number of hours";
    // The calendar spans about 87.6 million hours; a move past that is a typo.
    if (std::fabs(c.number) > kMaxClockHours) return "'" + c.args[0] + "' hours moves the clock past the calendar";
    return std::nullopt;
}

std::optional<std::string> runClock(RunContext&, const Command& c) {
    engine::LocalClock::advanceHours(c.number);
    return std::nullopt;
}

std::optional<std::string> parseStoreSet(const CommandRow& row, const std::string& rest, Command& c) {
    auto a = split(rest, 3);
    if (a.size() < 2) return usage(row);
    // A missing value becomes the empty text. That is a valid string, but the number checks below
    // refuse it.
    std::string value = a.size() > 2 ? a[2] : "";
    if (a[1] == "int") {
        long long v;
        auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), v);
        // `ec` is tested first because from_chars leaves `v` unset on failure. The end test
        // refuses trailing text such as "12x".
        if (ec != std::errc() || end != value.data() + value.size() || v < INT32_MIN || v > INT32_MAX)
            return "'" + value + "' is not a 32-bit integer";
    } else if (a[1] == "float") {
        double v;
        if (!parseDouble(value, v)) return "'" + value + "' is not a number";
        // Keeps the later narrowing to float in runStoreSet within range.
        if (std::fabs(v) > std::numeric_limits<float>::max())
            return "'" + value + "' is outside the range of a stored float";
    } else if (a[1] != "string") {
        return "store type must be int, float or string, not '" + a[1] + "'";
    }
    // The value is stored even when empty, so runStoreSet can index three entries.
    c.args = {a[0], a[1], value};
    return std::nullopt;
}

std::optional<std::string> runStoreSet(RunContext& x, const Command& c) {
    const std::string& key = c.args[0];
    const std::string& type = c.args[1];
    const std::string& value = c.args[2];
    if (type == "int") {
        // stoll cannot throw here: the parser has already read the same text in full as a 32-bit
        // integer.
        x.store.setInt(key, static_cast<std::int32_t>(std::stoll(value)));
    } else if (type == "float") {
        double v = 0;
        parseDouble(value, v);  // checked when the script was parsed; tiny values become 0
        x.store.setFloat(key, static_cast<float>(v));
    } else {
        x.store.setString(key, value);
    }
    return std::nullopt;
}

// Serves the dumps that take no further words. Leftover text is reported as an unknown member of
// the `dump` family.
std::optional<std::string> parseDumpStoreOrScene(const CommandRow&, const std::string& rest, Command&) {
    if (!rest.empty()) return unknownInFamily("dump", rest);
    return std::nullopt;
}

std::optional<std::string> runDumpStore(RunContext& x, const Command&) {
    for (const auto& e : x.store.entries()) x.out << "store " << e.key << ' ' << describe(e) << '\n';
    x.out.flush();
    return std::nullopt;
}

std::optional<std::string> runDumpScene(RunContext& x, const Command&) {
    x.out << "scene " << x.world.scenes().activeSceneName() << '\n';
    // Roots start at depth 1, which indents them under the scene line.
    for (engine::GameObject* root : x.world.roots()) dumpObject(x.out, *root, 1);
    x.out.flush();
    return std::nullopt;
}

std::optional<std::string> parseAutoplay(const CommandRow& row, const std::string& rest, Command& c) {
    c.args = split(rest, 1);
    if (c.args.size() != 1) return usage(row);
    if (c.args[0] != "on" && c.args[0] != "off") return "expected 'autoplay on|off', got '" + c.args[0] + "'";
    return std::nullopt;
}

std::optional<std::string> runAutoplay(RunContext&, const Command& c) {
    kits::shooter::AutoplayBot::setAutoplay(c.args[0] == "on");
    return std::nullopt;
}

std::optional<std::string> parseScreen(const CommandRow&, const std::string& rest, Command& c) {
    // The limit of three lets a surplus word show up as a third part; with two it would be folded
    // into the height.
    auto a = split(rest, 3);
    long long w = 0, h = 0;
    if (a.size() != 2 || !parseCount(a[0], w) || !parseCount(a[1], h) || w < 1 || h < 1 ||
        w > engine::Screen::kMaxSide || h > engine::Screen::kMaxSide)
        return "expected 'screen WIDTH HEIGHT' (whole pixels from 1 to " + std::to_string(engine::Screen::kMaxSide) +
               ")";
    c.args = a;
    c.point = {double(w), double(h), 0};
    return std::nullopt;
}

std::optional<std::string> runScreen(RunContext&, const Command& c) {
    // The parser kept both sides between 1 and kMaxSide as whole numbers, so the casts lose
    // nothing.
    engine::Screen::setSize(static_cast<int>(c.point[0]), static_cast<int>(c.point[1]));
    return std::nullopt;
}

std::optional<std::string> parseScreenshot(const CommandRow& row, const std::string& rest, Command& c) {
    c.args = split(rest, 1);
    if (c.args.size() != 1) return usage(row);
    if (!isPngFileName(c.args[0])) return "'" + c.args[0] + "' is not a .png file name";
    return std::nullopt;
}

std::optional<std::string> runScreenshot(RunContext& x, const Command& c) {
    // An empty function means the run cannot draw. The parser has no context to ask, so this shows
    // up when the line runs.
    if (!x.screenshot) return "screenshot " + c.args[0] + ": this run draws no pictures";
    if (auto failure = x.screenshot(c.args[0])) return "screenshot " + c.args[0] + ": " + *failure;
    return std::nullopt;
}

// Raises the flag and returns nothing, so quitting does not count as a failure.
std::optional<std::string> runQuit(RunContext& x, const Command&) {
    x.quit = true;
    return std::nullopt;
}

}  // namespace app::scenario

#include "app/scenario.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <ostream>
#include <sstream>

#include "app/game.h"
#include "engine/core/behaviour.h"
#include "engine/device/local_clock.h"
#include "engine/core/log.h"
#include "engine/ui/button.h"

namespace app {

namespace {

// A year of game time at 1000 fps; anything longer is a typo, not a test.
constexpr double kMaxScriptSeconds = 365.0 * 24 * 3600;
constexpr long long kMaxScriptFrames = 31'536'000'000LL;

// Splits into at most `maxParts` words; the last keeps the rest of the line.
std::vector<std::string> split(std::string_view line, std::size_t maxParts) {
    std::vector<std::string> parts;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i >= line.size()) break;
        if (parts.size() + 1 == maxParts) {
            std::string_view rest = line.substr(i);
            while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t' || rest.back() == '\r'))
                rest.remove_suffix(1);
            parts.emplace_back(rest);
            break;
        }
        std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        parts.emplace_back(line.substr(start, i - start));
    }
    return parts;
}

bool parseDouble(const std::string& text, double& out) {
    std::string_view t = text;
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), out);
    return ec == std::errc() && end == t.data() + t.size() && std::isfinite(out);
}

bool parseCount(const std::string& text, long long& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size() && out >= 0;
}

struct Grammar {
    const char* word;
    Command::Kind kind;
    std::size_t minArgs, maxArgs;  // words after the command word(s)
    const char* usage;
};

std::string describe(const engine::SettingsStore::Entry& e) {
    switch (e.type) {
        case engine::SettingsStore::Type::Int: return "int " + std::to_string(e.i);
        case engine::SettingsStore::Type::Float: {
            std::ostringstream s;
            s << e.f;
            return "float " + s.str();
        }
        case engine::SettingsStore::Type::String: return "string " + e.s;
    }
    return "";
}

engine::GameObject* findObject(engine::World& world, const std::string& name, bool includeInactive) {
    if (auto* o = world.find(name, false)) return o;
    return includeInactive ? world.find(name, true) : nullptr;
}

void dumpObject(std::ostream& out, const engine::GameObject& o, int depth) {
    out << std::string(static_cast<std::size_t>(depth) * 2, ' ') << o.name() << (o.activeSelf() ? " [on]" : " [off]");
    if (o.activeSelf() && !o.activeInHierarchy()) out << " (inactive parent)";
    if (o.persistent()) out << " (persistent)";
    out << " :";
    for (const auto& c : o.components()) out << ' ' << c->typeName();
    out << '\n';
    for (engine::Transform* child : o.transform().children()) dumpObject(out, child->gameObject(), depth + 1);
}

}  // namespace

ParsedScript parseScript(const std::string& source) {
    static const Grammar kGrammar[] = {
        {"wait", Command::Kind::Wait, 1, 1, "wait SECONDS"},
        {"frames", Command::Kind::Frames, 1, 1, "frames COUNT"},
        {"tap", Command::Kind::Tap, 1, 1, "tap NAME"},
        {"call", Command::Kind::Call, 2, 3, "call NAME OPERATION [ARG]"},
        {"key", Command::Kind::Key, 1, 1, "key NAME"},
        {"hold", Command::Kind::Hold, 2, 2, "hold NAME SECONDS"},
        {"clock", Command::Kind::Clock, 1, 1, "clock +HOURS"},
        {"quit", Command::Kind::Quit, 0, 0, "quit"},
    };
    ParsedScript result;
    // Some editors start a UTF-8 file with a byte order mark.
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    std::istringstream in(source.starts_with(kByteOrderMark) ? source.substr(kByteOrderMark.size()) : source);
    std::string raw;
    int lineNo = 0;
    auto fail = [&](const std::string& why) {
        result.error = "line " + std::to_string(lineNo) + ": " + why;
        result.commands.clear();
        return result;
    };
    while (std::getline(in, raw)) {
        ++lineNo;
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();  // scripts written on Windows
        std::string line = raw;
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        auto words = split(line, 2);
        if (words.empty()) continue;
        Command c{};
        c.line = lineNo;
        c.text = raw;
        const std::string& word = words[0];
        std::string rest = words.size() > 1 ? words[1] : "";

        if (word == "store" || word == "dump" || word == "expect") {
            auto sub = split(rest, 2);
            std::string what = sub.empty() ? "" : sub[0];
            std::string tail = sub.size() > 1 ? sub[1] : "";
            if (word == "dump") {
                if (what == "store" && tail.empty()) c.kind = Command::Kind::DumpStore;
                else if (what == "scene" && tail.empty()) c.kind = Command::Kind::DumpScene;
                else return fail("expected 'dump store' or 'dump scene'");
            } else if (word == "store") {
                auto a = split(tail, 3);
                if (what != "set" || a.size() < 2) return fail("expected 'store set KEY int|float|string VALUE'");
                std::string value = a.size() > 2 ? a[2] : "";
                if (a[1] == "int") {
                    long long v;
                    auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), v);
                    if (ec != std::errc() || end != value.data() + value.size() || v < INT32_MIN || v > INT32_MAX)
                        return fail("'" + value + "' is not a 32-bit integer");
                } else if (a[1] == "float") {
                    double v;
                    if (!parseDouble(value, v)) return fail("'" + value + "' is not a number");
                    if (std::fabs(v) > std::numeric_limits<float>::max())
                        return fail("'" + value + "' is outside the range of a stored float");
                } else if (a[1] != "string") {
                    return fail("store type must be int, float or string, not '" + a[1] + "'");
                }
                c.kind = Command::Kind::StoreSet;
                c.args = {a[0], a[1], value};
            } else {
                if (what == "log" || what == "nolog") {
                    if (tail.empty()) return fail("expect " + what + " needs a TEXT");
                    c.kind = what == "log" ? Command::Kind::ExpectLog : Command::Kind::ExpectNoLog;
                    c.args = {tail};
                } else if (what == "store") {
                    auto a = split(tail, 2);
                    if (a.size() < 2) return fail("expected 'expect store KEY VALUE'");
                    c.kind = Command::Kind::ExpectStore;
                    c.args = a;
                } else if (what == "nostore") {
                    auto a = split(tail, 2);
                    if (a.size() != 1) return fail("expected 'expect nostore KEY'");
                    c.kind = Command::Kind::ExpectNoStore;
                    c.args = a;
                } else if (what == "active") {
                    auto a = split(tail, 3);
                    if (a.size() != 2 || (a[1] != "true" && a[1] != "false"))
                        return fail("expected 'expect active NAME true|false'");
                    c.kind = Command::Kind::ExpectActive;
                    c.args = a;
                } else if (what == "scene") {
                    auto a = split(tail, 2);
                    if (a.size() != 1) return fail("expected 'expect scene NAME'");
                    c.kind = Command::Kind::ExpectScene;
                    c.args = a;
                } else if (what == "timescale") {
                    if (!parseDouble(tail, c.number)) return fail("expected 'expect timescale NUMBER'");
                    c.kind = Command::Kind::ExpectTimeScale;
                    c.args = {tail};
                } else {
                    return fail("unknown expectation '" + what + "'");
                }
            }
            result.commands.push_back(std::move(c));
            continue;
        }

        const Grammar* g = nullptr;
        for (const auto& candidate : kGrammar)
            if (word == candidate.word) g = &candidate;
        if (!g) return fail("unknown command '" + word + "'");
        auto args = split(rest, g->maxArgs == 0 ? 1 : g->maxArgs);
        if (args.size() < g->minArgs || args.size() > g->maxArgs) return fail(std::string("expected '") + g->usage + "'");
        c.kind = g->kind;
        c.args = args;
        switch (c.kind) {
            case Command::Kind::Wait:
                if (!parseDouble(args[0], c.number) || c.number < 0) return fail("'" + args[0] + "' is not a number of seconds");
                if (c.number > kMaxScriptSeconds) return fail("'" + args[0] + "' seconds is longer than a run can be");
                break;
            case Command::Kind::Frames:
                if (!parseCount(args[0], c.count)) return fail("'" + args[0] + "' is not a number of frames");
                if (c.count > kMaxScriptFrames) return fail("'" + args[0] + "' frames is longer than a run can be");
                break;
            case Command::Kind::Key:
            case Command::Kind::Hold: {
                auto key = engine::parseKey(args[0]);
                if (!key) return fail("unknown key '" + args[0] + "'");
                c.key = *key;
                if (c.kind == Command::Kind::Hold && (!parseDouble(args[1], c.number) || c.number < 0))
                    return fail("'" + args[1] + "' is not a number of seconds");
                if (c.kind == Command::Kind::Hold && c.number > kMaxScriptSeconds)
                    return fail("'" + args[1] + "' seconds is longer than a run can be");
                break;
            }
            case Command::Kind::Clock:
                if ((args[0].empty() || !parseDouble(args[0], c.number)))
                    return fail("'" + args[0] + "' is not a number of hours");
                break;
            default:
                break;
        }
        result.commands.push_back(std::move(c));
    }
    return result;
}

void ScenarioDriver::frames(long long n) {
    for (long long i = 0; i < n; ++i) m_game.frame();
}

ScenarioResult ScenarioDriver::run(const std::vector<Command>& commands) {
    engine::LogCapture log;  // for `expect log`: every line since the script started
    m_log = &log;
    for (const Command& c : commands) {
        bool quit = false;
        if (auto failure = execute(c, quit)) {
            m_log = nullptr;
            return {ScenarioResult::Status::Failed, "line " + std::to_string(c.line) + ": " + *failure};
        }
        if (quit) {
            m_log = nullptr;
            return {ScenarioResult::Status::Quit, {}};
        }
    }
    m_log = nullptr;
    return {};
}

std::optional<std::string> ScenarioDriver::execute(const Command& c, bool& quit) {
    engine::World& world = m_game.world();
    engine::SettingsStore& store = m_game.store();
    auto framesFor = [&](double seconds) { return static_cast<long long>(std::llround(seconds / m_game.frameSeconds())); };
    switch (c.kind) {
        case Command::Kind::Wait: frames(framesFor(c.number)); break;
        case Command::Kind::Frames: frames(c.count); break;
        case Command::Kind::Tap: {
            engine::GameObject* o = world.find(c.args[0]);
            if (!o) return "tap " + c.args[0] + ": no active object of that name";
            auto* button = o->getComponent<engine::Button>();
            if (!button) return "tap " + c.args[0] + ": the object has no button";
            if (!button->click()) return "tap " + c.args[0] + ": the button is not interactable";
            break;
        }
        case Command::Kind::Call: {
            const std::string& name = c.args[0];
            const std::string& operation = c.args[1];
            std::optional<std::string_view> arg;
            if (c.args.size() > 2) arg = c.args[2];
            engine::GameObject* o = findObject(world, name, true);
            if (o) {
                for (const auto& component : o->components())
                    if (auto* b = dynamic_cast<engine::Behaviour*>(component.get()); b && b->findOperation(operation)) {
                        b->callOperation(operation, arg);
                        return std::nullopt;
                    }
                engine::Log::error("call " + name + " " + operation + ": no behaviour on " + name +
                                   " has that operation");
                break;
            }
            if (auto fn = engine::StaticOperations::find(name, operation)) {
                std::string error;
                if (!fn(arg, error)) engine::Log::error("call " + name + " " + operation + ": " + error);
                break;
            }
            if (engine::StaticOperations::hasOwner(name)) {
                engine::Log::error("call " + name + " " + operation + ": " + name + " has no such operation");
                break;
            }
            return "call " + name + ": no object or class of that name";
        }
        case Command::Kind::Key:
            world.input().press(c.key);
            m_game.frame();
            world.input().release(c.key);
            break;
        case Command::Kind::Hold:
            world.input().press(c.key);
            frames(std::max(1LL, framesFor(c.number)));
            world.input().release(c.key);
            break;
        case Command::Kind::Clock: engine::LocalClock::advanceHours(c.number); break;
        case Command::Kind::StoreSet: {
            const std::string& key = c.args[0];
            const std::string& type = c.args[1];
            const std::string& value = c.args[2];
            if (type == "int") {
                store.setInt(key, static_cast<std::int32_t>(std::stoll(value)));
            } else if (type == "float") {
                double v = 0;
                parseDouble(value, v);  // checked when the script was parsed; tiny values become 0
                store.setFloat(key, static_cast<float>(v));
            } else {
                store.setString(key, value);
            }
            break;
        }
        case Command::Kind::DumpStore:
            for (const auto& e : store.entries()) m_out << "store " << e.key << ' ' << describe(e) << '\n';
            m_out.flush();
            break;
        case Command::Kind::DumpScene:
            m_out << "scene " << world.scenes().activeSceneName() << '\n';
            for (engine::GameObject* root : world.roots()) dumpObject(m_out, *root, 1);
            m_out.flush();
            break;
        case Command::Kind::ExpectLog:
            if (!m_log->contains(c.args[0])) return "expect log " + c.args[0] + ": no log line contains it";
            break;
        case Command::Kind::ExpectNoLog:
            for (const auto& l : m_log->lines())
                if (l.text.find(c.args[0]) != std::string::npos)
                    return "expect nolog " + c.args[0] + ": found the line '" + l.text + "'";
            break;
        case Command::Kind::ExpectStore: {
            const std::string& key = c.args[0];
            const std::string& want = c.args[1];
            for (const auto& e : store.entries()) {
                if (e.key != key) continue;
                bool same = false;
                if (e.type == engine::SettingsStore::Type::Int) same = want == std::to_string(e.i);
                else if (e.type == engine::SettingsStore::Type::Float) {
                    double w;
                    same = parseDouble(want, w) && static_cast<float>(w) == e.f;
                } else same = want == e.s;
                if (same) return std::nullopt;
                return "expect store " + key + " " + want + ": found " + describe(e);
            }
            return "expect store " + key + " " + want + ": the key is absent";
        }
        case Command::Kind::ExpectNoStore:
            for (const auto& e : store.entries())
                if (e.key == c.args[0]) return "expect nostore " + c.args[0] + ": found " + describe(e);
            break;
        case Command::Kind::ExpectActive: {
            engine::GameObject* o = findObject(world, c.args[0], true);
            if (!o) return "expect active " + c.args[0] + ": no object of that name";
            bool want = c.args[1] == "true";
            if (o->activeInHierarchy() != want)
                return "expect active " + c.args[0] + " " + c.args[1] + ": found " +
                       (o->activeInHierarchy() ? "true" : "false");
            break;
        }
        case Command::Kind::ExpectScene:
            if (world.scenes().activeSceneName() != c.args[0])
                return "expect scene " + c.args[0] + ": found " + world.scenes().activeSceneName();
            break;
        case Command::Kind::ExpectTimeScale:
            if (std::fabs(world.timeScale() - c.number) > 1e-6) {
                std::ostringstream s;
                s << world.timeScale();
                return "expect timescale " + c.args.back() + ": found " + s.str();
            }
            break;
        case Command::Kind::Quit: quit = true; break;
    }
    return std::nullopt;
}

}  // namespace app

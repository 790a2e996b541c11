#include "app/scenario.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <iomanip>
#include <limits>
#include <ostream>
#include <sstream>
#include <string_view>

#include "app/game.h"
#include "engine/core/behaviour.h"
#include "engine/core/property_registry.h"
#include "engine/device/local_clock.h"
#include "engine/core/log.h"
#include "engine/ui/button.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text.h"
#include "kits/backend/analytics.h"
#include "kits/ads/ad_screen.h"
#include "kits/ads/simulation.h"
#include "engine/device/screen.h"
#include "kits/shooter/autoplay_bot.h"

namespace app {

namespace {

// A year of game time at 1000 fps; anything longer is a typo, not a test.
constexpr double kMaxScriptSeconds = 365.0 * 24 * 3600;
// Far past any list's length; a larger distance is a typo.
constexpr double kMaxScrollUnits = 1e7;
constexpr long long kMaxScriptFrames = 31'536'000'000LL;
constexpr double kMaxClockHours = 10'000.0 * 366 * 24;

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

// Takes the next word off `rest`; a word starting with a double quote runs to
// the closing quote, so names with spaces can be targets.
bool takeWord(std::string_view& rest, std::string& word, bool& quoted, std::string& error) {
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
    quoted = !rest.empty() && rest.front() == '"';
    if (quoted) {
        auto close = rest.find('"', 1);
        if (close == std::string_view::npos) {
            error = "unclosed quote in " + std::string(rest);
            return false;
        }
        word = std::string(rest.substr(1, close - 1));
        rest.remove_prefix(close + 1);
        if (!rest.empty() && rest.front() != ' ' && rest.front() != '\t') {
            error = "expected a space after the quoted name \"" + word + "\"";
            return false;
        }
        return true;
    }
    std::size_t end = 0;
    while (end < rest.size() && rest[end] != ' ' && rest[end] != '\t') ++end;
    word = std::string(rest.substr(0, end));
    rest.remove_prefix(end);
    return true;
}

std::string trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
    return std::string(text);
}

engine::PropertyRegistry& registry() { return engine::PropertyRegistry::global(); }

// Scripts name classes as the property registry knows them.
bool classMayExist(std::string_view name) { return registry().findClass(name) != nullptr; }

// A component is of a class when it is registered as that class or one
// derived from it, or, unregistered, when that is its own class name.
bool isOfClass(const engine::Component& c, std::string_view className) {
    if (c.typeName() == className) return true;
    const engine::ClassInfo* cls = registry().classOf(c);
    return cls && registry().derivesFrom(*cls, className);
}

// The registered name of the component's own class, else its C++ name.
std::string classNameOf(const engine::Component& c) {
    std::string name = registry().nameOf(typeid(c));
    return name.empty() ? c.typeName() : name;
}

// Beyond any world a script could build; a larger index is a typo.
constexpr long long kMaxClassIndex = 100'000'000;

// Fills the command's class reference when `target` is CLASS:i (unquoted).
bool parseTarget(Command& c, const std::string& target, bool quoted, std::string& error) {
    if (target.empty()) {
        error = "an empty target";
        return false;
    }
    auto colon = target.rfind(':');
    if (quoted || colon == std::string::npos) return true;
    std::string className = target.substr(0, colon);
    std::string index = target.substr(colon + 1);
    long long i = 0;
    if (className.empty() || className.find(':') != std::string::npos || index.empty() || index.front() == '+' ||
        !parseCount(index, i) || i > kMaxClassIndex) {
        error = "'" + target + "' is not CLASS:INDEX (a class name and a count from 0)";
        return false;
    }
    if (!classMayExist(className)) {
        error = "no class is named '" + className + "'";
        return false;
    }
    c.className = std::move(className);
    c.classIndex = i;
    return true;
}

std::string formatNumber(double v) {
    std::ostringstream s;
    s << std::setprecision(7) << v;
    return s.str();
}

std::string formatPoint(engine::Vector3 p) {
    return "(" + formatNumber(p.x) + ", " + formatNumber(p.y) + ", " + formatNumber(p.z) + ")";
}

// Components of a class that are not destroyed, in the creation order of
// their objects, then their order on the object.
std::vector<engine::Component*> liveOfClass(const engine::World& world, std::string_view className) {
    std::vector<engine::Component*> found;
    for (const auto& o : world.objects()) {
        if (o->destroyRequested()) continue;
        for (const auto& component : o->components())
            if (!component->destroyRequested() && isOfClass(*component, className)) found.push_back(component.get());
    }
    return found;
}

// What a TARGET names in the world right now.
struct Resolved {
    engine::GameObject* object = nullptr;
    engine::Component* component = nullptr;  // a class reference (or a class name)
    std::string error;                       // a class reference past the live ones
    engine::GameObject* objectOf() const { return component ? &component->gameObject() : object; }
};

Resolved resolve(engine::World& world, const Command& c) {
    Resolved r;
    if (c.classIndex >= 0) {
        auto all = liveOfClass(world, c.className);
        if (static_cast<std::size_t>(c.classIndex) < all.size()) {
            r.component = all[static_cast<std::size_t>(c.classIndex)];
        } else if (all.empty()) {
            r.error = "no live " + c.className + " behaviour";
        } else {
            r.error = "only " + std::to_string(all.size()) + " live " + c.className +
                      (all.size() == 1 ? " behaviour" : " behaviours");
        }
        return r;
    }
    const std::string& name = c.args[0];
    if ((r.object = findObject(world, name, true))) return r;
    auto all = liveOfClass(world, name);
    if (!all.empty()) r.component = all.front();
    return r;
}

// The last parameter takes what is left of the line, so a one-parameter
// operation gets the whole text as it always has.
std::vector<std::string> argumentsFor(int arity, const std::optional<std::string>& rest) {
    if (!rest) return {};
    return split(*rest, static_cast<std::size_t>(arity < 1 ? 1 : arity));
}

void callBehaviour(engine::Behaviour& b, const engine::Operation& op, const std::optional<std::string>& rest) {
    if (op.arity <= 1) {
        b.callOperation(op.name, rest ? std::optional<std::string_view>(*rest) : std::nullopt);
        return;
    }
    auto words = argumentsFor(op.arity, rest);
    std::vector<std::string_view> texts(words.begin(), words.end());
    std::string error;
    if (!op.invoke(b, texts, error)) engine::Log::error(b.typeName() + "." + std::string(op.name) + " " + error);
}

bool callStatic(const engine::StaticOperations::Fn& fn, const std::optional<std::string>& rest, std::string& error) {
    if (fn.arity() <= 1) return fn(rest ? std::optional<std::string_view>(*rest) : std::nullopt, error);
    auto words = argumentsFor(fn.arity(), rest);
    std::vector<std::string_view> texts(words.begin(), words.end());
    return fn(std::span<const std::string_view>(texts), error);
}

struct CountSelector {
    enum class By { Class, Tag, Name } by;
    std::string value;
};

CountSelector countSelector(const std::string& text) {
    if (text.starts_with("tag:")) return {CountSelector::By::Tag, text.substr(4)};
    if (text.starts_with("name:")) return {CountSelector::By::Name, text.substr(5)};
    return {CountSelector::By::Class, text};
}

bool counts(const engine::GameObject& o, const CountSelector& s) {
    switch (s.by) {
        case CountSelector::By::Tag: return o.tag() == s.value;
        case CountSelector::By::Name: return o.name().find(s.value) != std::string::npos;
        case CountSelector::By::Class:
            for (const auto& component : o.components())
                if (!component->destroyRequested() && isOfClass(*component, s.value)) return true;
            return false;
    }
    return false;
}

// Numbers compare as the floats most fields are, so "0.1" matches 0.1f.
bool close(double a, double b) { return std::fabs(a - b) <= 1e-6 * std::max({1.0, std::fabs(a), std::fabs(b)}); }

bool sameValue(const engine::Value& a, const engine::Value& b) {
    auto number = [](const engine::Value& v, double& out) {
        if (auto* d = v.as<double>()) return out = *d, true;
        if (auto* i = v.as<std::int64_t>()) return out = static_cast<double>(*i), true;
        return false;
    };
    auto closeAll = [](std::initializer_list<float> x, std::initializer_list<float> y) {
        for (auto i = x.begin(), j = y.begin(); i != x.end(); ++i, ++j)
            if (!close(*i, *j)) return false;
        return true;
    };
    double x = 0, y = 0;
    if (number(a, x) && number(b, y)) return close(x, y);
    if (auto *v = a.as<engine::Vector2>(), *w = b.as<engine::Vector2>(); v && w) return closeAll({v->x, v->y}, {w->x, w->y});
    if (auto *v = a.as<engine::Vector3>(), *w = b.as<engine::Vector3>(); v && w)
        return closeAll({v->x, v->y, v->z}, {w->x, w->y, w->z});
    if (auto *v = a.as<engine::Color>(), *w = b.as<engine::Color>(); v && w)
        return closeAll({v->r, v->g, v->b, v->a}, {w->r, w->g, w->b, w->a});
    if (auto *v = a.as<engine::Quaternion>(), *w = b.as<engine::Quaternion>(); v && w)
        return closeAll({v->x, v->y, v->z, v->w}, {w->x, w->y, w->z, w->w});
    if (auto *v = a.as<engine::ValueList>(), *w = b.as<engine::ValueList>(); v && w) {
        if (v->size() != w->size()) return false;
        for (std::size_t i = 0; i < v->size(); ++i)
            if (!sameValue((*v)[i], (*w)[i])) return false;
        return true;
    }
    return engine::formatValue(a) == engine::formatValue(b);
}

// The script's VALUE against a field: its text form, else the value it parses to.
bool matches(const engine::FieldType& type, const engine::Value& actual, const std::string& want) {
    if (engine::formatValue(actual) == want) return true;
    engine::Value parsed;
    std::string ignored;
    return engine::parseValue(type, want, parsed, ignored) && sameValue(parsed, actual);
}

struct FieldRead {
    engine::Value value;
    engine::FieldType type;
};

// An instance field of the component's class, else a static one of it.
bool readOn(const engine::Component& c, std::string_view field, FieldRead& out) {
    const engine::ClassInfo* cls = registry().classOf(c);
    if (!cls) return false;
    if (const engine::FieldInfo* f = registry().findField(*cls, field)) {
        out = {f->get(c), f->type};
        return true;
    }
    if (const engine::StaticFieldInfo* f = registry().findStatic(*cls, field)) {
        out = {f->get(), f->type};
        return true;
    }
    return false;
}

// FIELD on what the target names. On an object, "Class.field" picks the
// component; a bare field is the first component's that has it.
bool readField(const Resolved& target, const std::string& name, const std::string& field, FieldRead& out,
               std::string& error) {
    if (target.component) {
        if (readOn(*target.component, field, out)) return true;
        error = classNameOf(*target.component) + " has no field " + field;
        return false;
    }
    if (target.object) {
        std::string_view bare = field, qualifier;
        if (auto dot = field.rfind('.'); dot != std::string::npos) {
            qualifier = std::string_view(field).substr(0, dot);
            bare = std::string_view(field).substr(dot + 1);
        }
        for (const auto& c : target.object->components()) {
            if (!qualifier.empty() && !isOfClass(*c, qualifier)) continue;
            if (readOn(*c, bare, out)) return true;
        }
        error = "no component of " + target.object->name() + " has a field " + field;
        return false;
    }
    const engine::ClassInfo* cls = registry().findClass(name);
    if (!cls) {
        error = "no object or class of that name";
        return false;
    }
    if (const engine::StaticFieldInfo* f = registry().findStatic(*cls, field)) {
        out = {f->get(), f->type};
        return true;
    }
    error = registry().findField(*cls, field) ? "no live " + name + " to read it from"
                                              : name + " has no field " + field;
    return false;
}

void dumpFields(std::ostream& out, const engine::GameObject& o) {
    out << "object " << engine::objectPath(o) << (o.activeSelf() ? " [on]" : " [off]");
    if (o.activeSelf() && !o.activeInHierarchy()) out << " (inactive parent)";
    out << " at " << formatPoint(o.transform().position()) << " :";
    for (const auto& c : o.components()) out << ' ' << classNameOf(*c);
    out << '\n';
    for (const auto& [field, text] : registry().dump(o)) out << "  " << field << " = " << text << '\n';
    std::vector<std::string> classesDone;
    for (const auto& c : o.components()) {
        const engine::ClassInfo* cls = registry().classOf(*c);
        if (!cls || std::find(classesDone.begin(), classesDone.end(), cls->name) != classesDone.end()) continue;
        classesDone.push_back(cls->name);
        for (const engine::StaticFieldInfo* f : registry().statics(*cls))
            out << "  static " << cls->name << "." << f->name << " = " << engine::formatValue(f->get()) << '\n';
    }
}

std::optional<std::string> fieldCommand(engine::World& world, const Command& c, std::ostream& out) {
    const bool dump = c.kind == Command::Kind::DumpObject;
    const std::string& name = c.args[0];
    const std::string head = (dump ? "dump object " : "expect field ") + name;
    Resolved target = resolve(world, c);
    if (!target.error.empty()) return head + ": " + target.error;
    if (dump) {
        if (engine::GameObject* o = target.objectOf()) {
            dumpFields(out, *o);
        } else if (const engine::ClassInfo* cls = registry().findClass(name)) {
            out << "class " << cls->name << '\n';
            for (const engine::StaticFieldInfo* f : registry().statics(*cls))
                out << "  static " << cls->name << "." << f->name << " = " << engine::formatValue(f->get()) << '\n';
        } else {
            return head + ": no object or class of that name";
        }
        out.flush();
        return std::nullopt;
    }
    const std::string& field = c.args[1];
    const std::string& want = c.args[2];
    FieldRead read;
    std::string error;
    if (!readField(target, name, field, read, error))
        return head + (target.objectOf() || registry().findClass(name) ? " " + field : "") + ": " + error;
    if (!matches(read.type, read.value, want))
        return head + " " + field + " " + want + ": found " + engine::formatValue(read.value);
    return std::nullopt;
}

// `ads A banner|interstitial|rewarded fill|nofill|fail TEXT`, `ads B video|rewardedVideo ready|notready`,
// `ads close`, `ads tap banner 1|2`.
std::optional<std::string> parseAdsCommand(const std::string& rest, Command& c) {
    static const char* kUsage =
        "expected 'ads A banner|interstitial|rewarded fill|nofill|fail TEXT', 'ads B video|rewardedVideo "
        "ready|notready', 'ads close' or 'ads tap banner 1|2'";
    auto a = split(rest, 4);
    c.kind = Command::Kind::Ads;
    c.args = a;
    if (a.empty()) return kUsage;
    kits::ads::Format format;
    if (a[0] == "A" && a.size() >= 3 && kits::ads::parseFormat(a[1], format)) {
        if ((a[2] == "fill" || a[2] == "nofill") && a.size() == 3) return std::nullopt;
        if (a[2] == "fail" && a.size() == 4) return std::nullopt;
        if (a[2] == "fail") return "'ads A " + a[1] + " fail' needs the error TEXT";
    } else if (a[0] == "B" && a.size() == 3 && (a[1] == "video" || a[1] == "rewardedVideo") &&
               (a[2] == "ready" || a[2] == "notready")) {
        return std::nullopt;
    } else if (a[0] == "close" && a.size() == 1) {
        return std::nullopt;
    } else if (a[0] == "tap" && a.size() == 3 && a[1] == "banner" && (a[2] == "1" || a[2] == "2")) {
        return std::nullopt;
    }
    return kUsage;
}

std::optional<std::string> runAdsCommand(const Command& c) {
    using namespace kits::ads;
    const auto& a = c.args;
    if (a[0] == "A") {
        Format format;
        parseFormat(a[1], format);
        ForcedOutcome outcome;
        outcome.kind = a[2] == "fill" ? ForcedOutcome::Kind::Fill
                       : a[2] == "nofill" ? ForcedOutcome::Kind::NoFill : ForcedOutcome::Kind::Fail;
        if (a.size() > 3) outcome.failure = a[3];
        Simulation::force(format, outcome);
    } else if (a[0] == "B") {
        Simulation::forcePlacement(a[1], a[2] == "ready");
    } else if (a[0] == "close") {
        if (!AdScreen::closeFullScreen()) return std::string("ads close: no full-screen ad is shown");
    } else if (!AdScreen::tapBanner(a[2] == "1" ? 1 : 2)) {
        return "ads tap banner " + a[2] + ": banner " + a[2] + " is not on the screen";
    }
    return std::nullopt;
}

}  // namespace

ParsedScript parseScript(const std::string& source) {
    static const Grammar kGrammar[] = {
        {"wait", Command::Kind::Wait, 1, 1, "wait SECONDS"},
        {"frames", Command::Kind::Frames, 1, 1, "frames COUNT"},
        {"tap", Command::Kind::Tap, 1, 1, "tap NAME"},
        {"key", Command::Kind::Key, 1, 1, "key NAME"},
        {"hold", Command::Kind::Hold, 2, 2, "hold NAME SECONDS"},
        {"clock", Command::Kind::Clock, 1, 1, "clock +HOURS"},
        {"quit", Command::Kind::Quit, 0, 0, "quit"},
        {"screenshot", Command::Kind::Screenshot, 1, 1, "screenshot FILE.png"},
        {"autoplay", Command::Kind::Autoplay, 1, 1, "autoplay on|off"},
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
                else if (what == "object") {
                    std::string_view t = tail;
                    std::string target, error;
                    bool quoted = false;
                    if (!takeWord(t, target, quoted, error)) return fail(error);
                    if (target.empty() || !trimmed(t).empty()) return fail("expected 'dump object TARGET'");
                    if (!parseTarget(c, target, quoted, error)) return fail(error);
                    c.kind = Command::Kind::DumpObject;
                    c.args = {target};
                } else return fail("expected 'dump store' or 'dump scene'");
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
                    // The name may hold spaces ("Canvas/MenuPage/Levels/Strip 5/Play"): the last word is the state.
                    std::string t = trimmed(tail);
                    auto space = t.find_last_of(" \t");
                    std::string name = space == std::string::npos ? "" : trimmed(std::string_view(t).substr(0, space));
                    std::string state = space == std::string::npos ? t : t.substr(space + 1);
                    if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
                    if (name.empty() || (state != "true" && state != "false"))
                        return fail("expected 'expect active NAME true|false'");
                    c.kind = Command::Kind::ExpectActive;
                    c.args = {name, state};
                } else if (what == "scene") {
                    auto a = split(tail, 2);
                    if (a.size() != 1) return fail("expected 'expect scene NAME'");
                    c.kind = Command::Kind::ExpectScene;
                    c.args = a;
                } else if (what == "timescale") {
                    if (!parseDouble(tail, c.number)) return fail("expected 'expect timescale NUMBER'");
                    c.kind = Command::Kind::ExpectTimeScale;
                    c.args = {tail};
                } else if (what == "near") {
                    std::string_view t = tail;
                    std::string target, error;
                    bool quoted = false;
                    if (!takeWord(t, target, quoted, error)) return fail(error);
                    auto numbers = split(t, 5);
                    if (target.empty() || numbers.size() != 4) return fail("expected 'expect near TARGET X Y Z TOL'");
                    for (std::size_t i = 0; i < 3; ++i)
                        if (!parseDouble(numbers[i], c.point[i])) return fail("'" + numbers[i] + "' is not a number");
                    if (!parseDouble(numbers[3], c.number) || c.number < 0)
                        return fail("'" + numbers[3] + "' is not a tolerance (a number from 0)");
                    if (!parseTarget(c, target, quoted, error)) return fail(error);
                    c.kind = Command::Kind::ExpectNear;
                    c.args = {target, numbers[0], numbers[1], numbers[2], numbers[3]};
                } else if (what == "count") {
                    static const char* kUsage = "expected 'expect count CLASS|tag:TAG|name:TEXT N'";
                    // N is the last word, so a name may have spaces.
                    auto last = tail.find_last_of(" \t");
                    if (last == std::string::npos) return fail(kUsage);
                    std::string selector = trimmed(std::string_view(tail).substr(0, last));
                    std::string n = tail.substr(last + 1);
                    if (n.empty() || n.front() == '+' || !parseCount(n, c.count)) return fail("'" + n + "' is not a count");
                    CountSelector s = countSelector(selector);
                    if (s.value.empty()) return fail(kUsage);
                    if (s.by == CountSelector::By::Class) {
                        if (selector.find_first_of(": \t") != std::string::npos)
                            return fail("'" + selector + "' is not CLASS, tag:TAG or name:TEXT");
                        if (!classMayExist(selector)) return fail("no class is named '" + selector + "'");
                    }
                    c.kind = Command::Kind::ExpectCount;
                    c.args = {selector, n};
                } else if (what == "text") {
                    std::string_view t = tail;
                    std::string target, error;
                    bool quoted = false;
                    if (!takeWord(t, target, quoted, error)) return fail(error);
                    if (target.empty()) return fail("expected 'expect text PATH TEXT'");
                    if (!parseTarget(c, target, quoted, error)) return fail(error);
                    c.kind = Command::Kind::ExpectText;
                    c.args = {target, trimmed(t)};
                } else if (what == "field") {
                    std::string_view t = tail;
                    std::string target, error;
                    bool quoted = false;
                    if (!takeWord(t, target, quoted, error)) return fail(error);
                    auto a = split(t, 2);
                    if (target.empty() || a.size() != 2) return fail("expected 'expect field TARGET FIELD VALUE'");
                    if (!parseTarget(c, target, quoted, error)) return fail(error);
                    if (c.classIndex >= 0) {
                        const engine::ClassInfo* cls = registry().findClass(c.className);
                        const engine::FieldInfo* f = registry().findField(*cls, a[0]);
                        const engine::StaticFieldInfo* sf = f ? nullptr : registry().findStatic(*cls, a[0]);
                        if (!f && !sf) return fail(c.className + " has no field " + a[0]);
                        const engine::FieldType& type = f ? f->type : sf->type;
                        engine::Value parsed;
                        std::string why;
                        bool scalar = type.kind == engine::ValueKind::Bool || type.kind == engine::ValueKind::Int ||
                                      type.kind == engine::ValueKind::Float;
                        if (scalar && !engine::parseValue(type, a[1], parsed, why))
                            return fail("'" + a[1] + "' is not a value of " + c.className + "." + a[0] + " (" +
                                        type.describe() + ")");
                    }
                    c.kind = Command::Kind::ExpectField;
                    c.args = {target, a[0], a[1]};
                } else if (what == "event") {
                    static const char* kUsage = "expected 'expect event NAME [PARAM=VALUE ...]'";
                    auto a = split(tail, 0);
                    if (a.empty()) return fail(kUsage);
                    for (std::size_t i = 1; i < a.size(); ++i) {
                        auto eq = a[i].find('=');
                        if (eq == std::string::npos || eq == 0)
                            return fail("'" + a[i] + "' is not PARAM=VALUE: " + kUsage);
                    }
                    c.kind = Command::Kind::ExpectEvent;
                    c.args = a;
                } else if (what == "banner") {
                    auto a = split(tail, 3);
                    if (a.size() != 2 || (a[0] != "1" && a[0] != "2") ||
                        (a[1] != "top" && a[1] != "bottom" && a[1] != "hidden"))
                        return fail("expected 'expect banner 1|2 top|bottom|hidden'");
                    c.kind = Command::Kind::ExpectBanner;
                    c.args = a;
                } else {
                    return fail("unknown expectation '" + what + "'");
                }
            }
            result.commands.push_back(std::move(c));
            continue;
        }

        if (word == "call") {
            std::string_view t = rest;
            std::string target, error;
            bool quoted = false;
            if (!takeWord(t, target, quoted, error)) return fail(error);
            auto a = split(t, 2);
            if ((target.empty() && !quoted) || a.empty()) return fail("expected 'call NAME OPERATION [ARG]'");
            if (!parseTarget(c, target, quoted, error)) return fail(error);
            c.kind = Command::Kind::Call;
            c.args = {target};
            c.args.insert(c.args.end(), a.begin(), a.end());
            result.commands.push_back(std::move(c));
            continue;
        }

        if (word == "ads") {
            if (auto why = parseAdsCommand(rest, c)) return fail(*why);
            result.commands.push_back(std::move(c));
            continue;
        }
        if (word == "scroll") {
            // The name may hold spaces: the last word is the distance.
            std::string t = trimmed(rest);
            auto space = t.find_last_of(" \t");
            std::string name = space == std::string::npos ? "" : trimmed(std::string_view(t).substr(0, space));
            std::string dy = space == std::string::npos ? t : t.substr(space + 1);
            if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
            if (name.empty()) return fail("expected 'scroll NAME DY'");
            if (!parseDouble(dy, c.number) || !std::isfinite(c.number) || std::fabs(c.number) > kMaxScrollUnits)
                return fail("'" + dy + "' is not a distance (reference units, up positive)");
            c.kind = Command::Kind::Scroll;
            c.args = {name, dy};
            result.commands.push_back(std::move(c));
            continue;
        }
        if (word == "screen") {
            auto a = split(rest, 3);
            long long w = 0, h = 0;
            if (a.size() != 2 || !parseCount(a[0], w) || !parseCount(a[1], h) || w < 1 || h < 1 ||
                w > engine::Screen::kMaxSide || h > engine::Screen::kMaxSide)
                return fail("expected 'screen WIDTH HEIGHT' (whole pixels from 1 to " +
                            std::to_string(engine::Screen::kMaxSide) + ")");
            c.kind = Command::Kind::Screen;
            c.args = a;
            c.point = {double(w), double(h), 0};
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
            case Command::Kind::Tap:
                // Quoted like a TARGET ("Main Camera") means the same name.
                if (args[0].size() >= 2 && args[0].front() == '"' && args[0].back() == '"')
                    c.args[0] = args[0].substr(1, args[0].size() - 2);
                break;
            case Command::Kind::Autoplay:
                if (args[0] != "on" && args[0] != "off") return fail("expected 'autoplay on|off', got '" + args[0] + "'");
                break;
            case Command::Kind::Clock:
                if ((args[0].empty() || !parseDouble(args[0], c.number)))
                    return fail("'" + args[0] + "' is not a number of hours");
                // The calendar spans about 87.6 million hours; a move past that is a typo.
                if (std::fabs(c.number) > kMaxClockHours)
                    return fail("'" + args[0] + "' hours moves the clock past the calendar");
                break;
            case Command::Kind::Screenshot: {
                std::string ext = std::filesystem::path(args[0]).extension().string();
                for (char& ch : ext) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
                if (ext != ".png" || std::filesystem::path(args[0]).stem().empty())
                    return fail("'" + args[0] + "' is not a .png file name");
                break;
            }
            default:
                break;
        }
        result.commands.push_back(std::move(c));
    }
    return result;
}

ScenarioDriver::ScenarioDriver(Game& game, std::ostream& out)
    : m_world(game.world()),
      m_store(game.store()),
      m_frame([&game] { game.frame(); }),
      m_frameSeconds(game.frameSeconds()),
      m_out(out) {}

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

namespace {

std::string describeEvent(const kits::backend::AnalyticsEvent& e) {
    std::string out = e.name;
    for (const auto& p : e.parameters) out += " " + p.name + "=" + p.text();
    return out;
}

// Events of this process, oldest first; parameters compare as text, so level=3 matches the integer 3.
std::optional<std::string> expectEvent(const Command& c) {
    const auto journal = kits::backend::Analytics::journal();
    std::vector<std::string> sameName;
    for (const auto& e : journal) {
        if (e.name != c.args[0]) continue;
        bool all = true;
        for (std::size_t i = 1; i < c.args.size() && all; ++i) {
            auto eq = c.args[i].find('=');
            std::string name = c.args[i].substr(0, eq), value = c.args[i].substr(eq + 1);
            bool found = false;
            for (const auto& p : e.parameters) found = found || (p.name == name && p.text() == value);
            all = found;
        }
        if (all) return std::nullopt;
        sameName.push_back(describeEvent(e));
    }
    std::string head = "expect event";
    for (const auto& a : c.args) head += " " + a;
    if (journal.empty()) return head + ": no analytics event was sent";
    std::string found;
    if (!sameName.empty()) {
        for (std::size_t i = 0; i < sameName.size() && i < 5; ++i) found += (i ? ", " : "") + sameName[i];
        if (sameName.size() > 5) found += ", ...";
        return head + ": found " + found;
    }
    for (std::size_t i = 0; i < journal.size() && i < 5; ++i) found += (i ? ", " : "") + describeEvent(journal[i]);
    if (journal.size() > 5) found += ", ...";
    return head + ": no " + c.args[0] + " event among " + std::to_string(journal.size()) + " sent (" + found + ")";
}

}  // namespace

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

void ScenarioDriver::start(std::vector<Command> commands) {
    m_steps = std::move(commands);
    m_next = 0;
    m_framesLeft = 0;
    m_releaseAfter = engine::KeyCode::None;
    m_stepLog = std::make_unique<engine::LogCapture>();
    m_log = m_stepLog.get();
}

std::optional<ScenarioResult> ScenarioDriver::step() {
    if (!m_stepLog) return ScenarioResult{};
    auto finish = [this](ScenarioResult result) {
        m_log = nullptr;
        m_stepLog.reset();
        return result;
    };
    auto framesFor = [&](double seconds) { return static_cast<long long>(std::llround(seconds / m_frameSeconds)); };
    // Commands that take frames become a count of frames, one of them per step;
    // the rest run as `run` runs them.
    while (m_framesLeft == 0) {
        if (m_next == m_steps.size()) return finish({});
        const Command& c = m_steps[m_next++];
        switch (c.kind) {
            case Command::Kind::Wait: m_framesLeft = framesFor(c.number); break;
            case Command::Kind::Frames: m_framesLeft = c.count; break;
            case Command::Kind::Key:
            case Command::Kind::Hold:
                m_world.input().press(c.key);
                m_framesLeft = c.kind == Command::Kind::Key ? 1 : std::max(1LL, framesFor(c.number));
                m_releaseAfter = c.key;
                break;
            default: {
                bool quit = false;
                if (auto failure = execute(c, quit))
                    return finish({ScenarioResult::Status::Failed, "line " + std::to_string(c.line) + ": " + *failure});
                if (quit) return finish({ScenarioResult::Status::Quit, {}});
            }
        }
    }
    frame();
    if (--m_framesLeft == 0 && m_releaseAfter != engine::KeyCode::None) {
        m_world.input().release(m_releaseAfter);
        m_releaseAfter = engine::KeyCode::None;
    }
    return std::nullopt;
}

std::optional<std::string> ScenarioDriver::execute(const Command& c, bool& quit) {
    engine::World& world = m_world;
    engine::SettingsStore& store = m_store;
    auto framesFor = [&](double seconds) { return static_cast<long long>(std::llround(seconds / m_frameSeconds)); };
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
        case Command::Kind::Scroll: {
            engine::GameObject* o = world.find(c.args[0]);
            if (!o) return "scroll " + c.args[0] + ": no active object of that name";
            // The view itself, or something inside it (its content).
            engine::ScrollRect* view = nullptr;
            for (engine::Transform* t = &o->transform(); t && !view; t = t->parent())
                if (auto* v = t->gameObject().getComponent<engine::ScrollRect>(); v && v->isActiveAndEnabled()) view = v;
            if (!view) return "scroll " + c.args[0] + ": no active scroll view on it or above it";
            view->scrollBy(static_cast<float>(c.number));
            break;
        }
        case Command::Kind::Call: {
            const std::string& name = c.args[0];
            const std::string& operation = c.args[1];
            std::optional<std::string> rest;
            if (c.args.size() > 2) rest = c.args[2];
            Resolved target = resolve(world, c);
            if (!target.error.empty()) return "call " + name + ": " + target.error;
            if (target.object) {
                for (const auto& component : target.object->components())
                    if (auto* b = dynamic_cast<engine::Behaviour*>(component.get()))
                        if (const engine::Operation* op = b->findOperation(operation)) {
                            callBehaviour(*b, *op, rest);
                            return std::nullopt;
                        }
                engine::Log::error("call " + name + " " + operation + ": no behaviour on " + name +
                                   " has that operation");
                break;
            }
            if (auto* b = dynamic_cast<engine::Behaviour*>(target.component))
                if (const engine::Operation* op = b->findOperation(operation)) {
                    callBehaviour(*b, *op, rest);
                    break;
                }
            const std::string& owner = c.classIndex >= 0 ? c.className : name;
            if (auto fn = engine::StaticOperations::find(owner, operation)) {
                std::string error;
                if (!callStatic(fn, rest, error)) engine::Log::error("call " + name + " " + operation + ": " + error);
                break;
            }
            if (target.component || engine::StaticOperations::hasOwner(owner)) {
                engine::Log::error("call " + name + " " + operation + ": " + owner + " has no such operation");
                break;
            }
            return "call " + name + ": no object or class of that name";
        }
        case Command::Kind::Key:
            world.input().press(c.key);
            frame();
            world.input().release(c.key);
            break;
        case Command::Kind::Hold:
            world.input().press(c.key);
            frames(std::max(1LL, framesFor(c.number)));
            world.input().release(c.key);
            break;
        case Command::Kind::Clock: engine::LocalClock::advanceHours(c.number); break;
        case Command::Kind::Autoplay: kits::shooter::AutoplayBot::setAutoplay(c.args[0] == "on"); break;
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
        case Command::Kind::ExpectNear: {
            const std::string head = "expect near " + c.args[0];
            Resolved target = resolve(world, c);
            if (!target.error.empty()) return head + ": " + target.error;
            engine::GameObject* o = target.objectOf();
            if (!o) return head + ": no object or class of that name";
            engine::Vector3 at = o->transform().position();
            double dx = at.x - c.point[0], dy = at.y - c.point[1], dz = at.z - c.point[2];
            double distance = std::sqrt(dx * dx + dy * dy + dz * dz);
            if (!(distance <= c.number))
                return head + " " + c.args[1] + " " + c.args[2] + " " + c.args[3] + " " + c.args[4] + ": found " +
                       o->name() + " at " + formatPoint(at) + ", " + formatNumber(distance) + " away";
            break;
        }
        case Command::Kind::ExpectCount: {
            CountSelector selector = countSelector(c.args[0]);
            long long found = 0;
            std::string names;
            for (const auto& o : world.objects()) {
                if (o->destroyRequested() || !counts(*o, selector)) continue;
                if (++found <= 5) names += (found > 1 ? ", " : "") + o->name();
            }
            if (found != c.count) {
                std::string message = "expect count " + c.args[0] + " " + c.args[1] + ": found " + std::to_string(found);
                if (found > 0) message += " (" + names + (found > 5 ? ", ...)" : ")");
                return message;
            }
            break;
        }
        case Command::Kind::ExpectText: {
            const std::string head = "expect text " + c.args[0];
            Resolved target = resolve(world, c);
            if (!target.error.empty()) return head + ": " + target.error;
            engine::GameObject* o = target.objectOf();
            if (!o) return head + ": no object of that name";
            auto* label = o->getComponent<engine::Text>();
            if (!label) return head + ": " + o->name() + " has no text";
            if (label->text != c.args[1])
                return head + (c.args[1].empty() ? "" : " " + c.args[1]) + ": found '" + label->text + "'";
            break;
        }
        case Command::Kind::ExpectField:
        case Command::Kind::DumpObject:
            if (auto failure = fieldCommand(world, c, m_out)) return failure;
            break;
        case Command::Kind::ExpectEvent:
            if (auto failure = expectEvent(c)) return failure;
            break;
        case Command::Kind::Ads:
            if (auto failure = runAdsCommand(c)) return failure;
            break;
        case Command::Kind::ExpectBanner: {
            auto edge = kits::ads::AdScreen::bannerEdge(c.args[0] == "1" ? 1 : 2);
            std::string found = edge ? kits::ads::edgeName(*edge) : "hidden";
            if (found != c.args[1]) return "expect banner " + c.args[0] + " " + c.args[1] + ": found " + found;
            break;
        }
        case Command::Kind::Screen:
            engine::Screen::setSize(static_cast<int>(c.point[0]), static_cast<int>(c.point[1]));
            break;
        case Command::Kind::Quit: quit = true; break;
        case Command::Kind::Screenshot:
            if (!screenshot) return "screenshot " + c.args[0] + ": this run draws no pictures";
            if (auto failure = screenshot(c.args[0])) return "screenshot " + c.args[0] + ": " + *failure;
            break;
    }
    return std::nullopt;
}

}  // namespace app

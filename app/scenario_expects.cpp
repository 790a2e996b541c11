// The expectations a script checks, waiting until one holds, and registered
// fields read and dumped by name.

#include <algorithm>
#include <cmath>
#include <ostream>
#include <sstream>

#include "app/scenario_commands.h"
#include "engine/core/property_registry.h"
#include "engine/core/world.h"
#include "engine/ui/text.h"
#include "kits/backend/analytics.h"

namespace app::scenario {

namespace {

// The one registry that the field expectations, `dump object` and readField consult. It maps a
// live component or a class name to its registered fields, both instance and static, which is how
// scripts reach values by name.
engine::PropertyRegistry& registry() { return engine::PropertyRegistry::global(); }

// A `wait until` without `max` gives up after this long.
constexpr double kDefaultWaitUntilSeconds = 60;

std::string formatPoint(engine::Vector3 p) {
    return "(" + formatNumber(p.x) + ", " + formatNumber(p.y) + ", " + formatNumber(p.z) + ")";
}

// What `expect count` counts. `value` is the text without its prefix, and `by` says what it is
// compared with.
struct CountSelector {
    enum class By { Class, Tag, Name } by;
    std::string value;
};

// "tag:Enemy" gives Tag with "Enemy" and "name:Box" gives Name with "Box". Anything else is taken
// as a class, even with another prefix; parseExpectCount refuses those. Parser and runner both
// call this on the same text, so they agree on the meaning.
CountSelector countSelector(const std::string& text) {
    if (text.starts_with("tag:")) return {CountSelector::By::Tag, text.substr(4)};
    if (text.starts_with("name:")) return {CountSelector::By::Name, text.substr(5)};
    return {CountSelector::By::Class, text};
}

// A tag must match in full, while a name matches on a part: "name:Box" counts both "Box 1" and
// "BigBox". An object with several components of the class still counts once.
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

// Compares by meaning before falling back to text. Integers and doubles mix, so 3 equals 3.0.
// Vectors, colours, quaternions and lists are compared with their own kind, part by part and with
// the tolerance of close().
bool sameValue(const engine::Value& a, const engine::Value& b) {
    auto number = [](const engine::Value& v, double& out) {
        // The comma stores the number and then returns true, so the lambda both converts and
        // reports whether the value was numeric.
        if (auto* d = v.as<double>()) return out = *d, true;
        if (auto* i = v.as<std::int64_t>()) return out = static_cast<double>(*i), true;
        return false;
    };
    auto closeAll = [](std::initializer_list<float> x, std::initializer_list<float> y) {
        // The loop checks the end of the first list alone, so both must have the same length. The
        // calls below pass the same members on each side.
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
    // Compared by component and not by rotation: q and -q turn an object the same way but do not
    // match here.
    if (auto *v = a.as<engine::Quaternion>(), *w = b.as<engine::Quaternion>(); v && w)
        return closeAll({v->x, v->y, v->z, v->w}, {w->x, w->y, w->z, w->w});
    // Order counts, and elements go through sameValue again, so nested lists get the same
    // tolerance. Two empty lists are equal.
    if (auto *v = a.as<engine::ValueList>(), *w = b.as<engine::ValueList>(); v && w) {
        if (v->size() != w->size()) return false;
        for (std::size_t i = 0; i < v->size(); ++i)
            if (!sameValue((*v)[i], (*w)[i])) return false;
        return true;
    }
    // Reached by the remaining kinds and by two values of different kinds, which are equal when
    // they print alike.
    return engine::formatValue(a) == engine::formatValue(b);
}

// The script's VALUE against a field: its text form, else the value it parses to.
bool matches(const engine::FieldType& type, const engine::Value& actual, const std::string& want) {
    // The text comparison comes first, so a value can match as it is printed even if parseValue
    // would not accept that text. The parse then allows other spellings: "0.50" matches a field
    // holding 0.5.
    if (engine::formatValue(actual) == want) return true;
    engine::Value parsed;
    std::string ignored;
    return engine::parseValue(type, want, parsed, ignored) && sameValue(parsed, actual);
}

// A value together with its field's type, because matches() needs the type to parse the script's
// text.
struct FieldRead {
    engine::Value value;
    engine::FieldType type;
};

// An instance field of the component's class, else a static one of it.
bool readOn(const engine::Component& c, std::string_view field, FieldRead& out) {
    // Null when the component's class is not registered, in which case it has no readable fields.
    const engine::ClassInfo* cls = registry().classOf(c);
    if (!cls) return false;
    // Instance fields are tried first, so one hides a static field of the same name.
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
    // A class reference has already picked its component, so no other component is searched and
    // the field name is used whole.
    if (target.component) {
        if (readOn(*target.component, field, out)) return true;
        error = classNameOf(*target.component) + " has no field " + field;
        return false;
    }
    if (target.object) {
        std::string_view bare = field, qualifier;
        // Cut at the last dot, so anything before it, further dots included, is the class. Without
        // a dot the qualifier stays empty and the filter below lets every component through.
        if (auto dot = field.rfind('.'); dot != std::string::npos) {
            qualifier = std::string_view(field).substr(0, dot);
            bare = std::string_view(field).substr(dot + 1);
        }
        for (const auto& c : target.object->components()) {
            if (!qualifier.empty() && !isOfClass(*c, qualifier)) continue;
            // A component without the field does not end the search; the next one that passes the
            // filter is tried.
            if (readOn(*c, bare, out)) return true;
        }
        error = "no component of " + target.object->name() + " has a field " + field;
        return false;
    }
    // With neither object nor component, the target may still be a class name. Without an
    // instance, just its static fields can be read.
    const engine::ClassInfo* cls = registry().findClass(name);
    if (!cls) {
        error = "no object or class of that name";
        return false;
    }
    if (const engine::StaticFieldInfo* f = registry().findStatic(*cls, field)) {
        out = {f->get(), f->type};
        return true;
    }
    // Tells an instance field that exists but has no live component to be read from apart from a
    // name the class does not have.
    error = registry().findField(*cls, field) ? "no live " + name + " to read it from"
                                              : name + " has no field " + field;
    return false;
}

void dumpStatics(std::ostream& out, const engine::ClassInfo& cls) {
    for (const engine::StaticFieldInfo* f : registry().statics(cls))
        out << "  static " << cls.name << "." << f->name << " = " << engine::formatValue(f->get()) << '\n';
}

// Prints one header line with state, position and component classes, then the instance fields as
// the registry lists them, then the static fields of the classes involved.
void dumpFields(std::ostream& out, const engine::GameObject& o) {
    out << "object " << engine::objectPath(o) << (o.activeSelf() ? " [on]" : " [off]");
    if (o.activeSelf() && !o.activeInHierarchy()) out << " (inactive parent)";
    out << " at " << formatPoint(o.transform().position()) << " :";
    for (const auto& c : o.components()) out << ' ' << classNameOf(*c);
    out << '\n';
    for (const auto& [field, text] : registry().dump(o)) out << "  " << field << " = " << text << '\n';
    // Static fields belong to the class, so two components of one class would print the same lines
    // twice. Classes are remembered by name to print them once.
    std::vector<std::string> classesDone;
    for (const auto& c : o.components()) {
        const engine::ClassInfo* cls = registry().classOf(*c);
        if (!cls || std::find(classesDone.begin(), classesDone.end(), cls->name) != classesDone.end()) continue;
        classesDone.push_back(cls->name);
        dumpStatics(out, *cls);
    }
}

// Gives the event in the form a script writes it, such as "name level=3", so a failure message can
// be compared with the expectation directly.
std::string describeEvent(const kits::backend::AnalyticsEvent& e) {
    std::string out = e.name;
    for (const auto& p : e.parameters) out += " " + p.name + "=" + p.text();
    return out;
}

// TARGET and what follows it on the line.
std::optional<std::string> takeTarget(const std::string& rest, Command& c, std::string& target, std::string_view& after) {
    // `after` is a view into `rest`, so the caller must keep that string alive while it uses the
    // view.
    after = rest;
    std::string error;
    bool quoted = false;
    if (!takeWord(after, target, quoted, error)) return error;
    // An empty target is returned without an error; the caller checks for it and answers with its
    // own usage text.
    if (!target.empty() && !parseTarget(c, target, quoted, error)) return error;
    return std::nullopt;
}

}  // namespace

// The whole remainder is one text, blanks included, and quotes are not stripped. Empty text is
// refused because it would be found in any line.
std::optional<std::string> parseExpectLog(const CommandRow&, const std::string& rest, Command& c) {
    if (rest.empty()) return "expect log needs a TEXT";
    c.args = {rest};
    return std::nullopt;
}

std::optional<std::string> runExpectLog(RunContext& x, const Command& c) {
    if (!x.log.contains(c.args[0])) return "expect log " + c.args[0] + ": no log line contains it";
    return std::nullopt;
}

std::optional<std::string> parseExpectNoLog(const CommandRow&, const std::string& rest, Command& c) {
    if (rest.empty()) return "expect nolog needs a TEXT";
    c.args = {rest};
    return std::nullopt;
}

// Goes through the lines itself, so that the failure can quote the first one that contains the
// text.
std::optional<std::string> runExpectNoLog(RunContext& x, const Command& c) {
    for (const auto& l : x.log.lines())
        if (l.text.find(c.args[0]) != std::string::npos)
            return "expect nolog " + c.args[0] + ": found the line '" + l.text + "'";
    return std::nullopt;
}

std::optional<std::string> parseExpectStore(const CommandRow& row, const std::string& rest, Command& c) {
    // The limit of two keeps a value with blanks in one piece, as in `expect store KEY some long
    // text`.
    c.args = split(rest, 2);
    if (c.args.size() < 2) return usage(row);
    return std::nullopt;
}

// The type of the stored entry decides how the script's text is compared; the script does not name
// one. The first entry with the key settles the result.
std::optional<std::string> runExpectStore(RunContext& x, const Command& c) {
    const std::string& key = c.args[0];
    const std::string& want = c.args[1];
    for (const auto& e : x.store.entries()) {
        if (e.key != key) continue;
        bool same = false;
        // Compared as text, so the script must write the number plainly: 3 matches, 03 does not.
        if (e.type == engine::SettingsStore::Type::Int) same = want == std::to_string(e.i);
        else if (e.type == engine::SettingsStore::Type::Float) {
            double w;
            // The wanted number is narrowed to float before an exact comparison. As a double 0.1
            // differs from the stored 0.1f, but narrowed it is equal.
            same = parseDouble(want, w) && static_cast<float>(w) == e.f;
        } else same = want == e.s;
        if (same) return std::nullopt;
        return "expect store " + key + " " + want + ": found " + describe(e);
    }
    return "expect store " + key + " " + want + ": the key is absent";
}

std::optional<std::string> parseExpectNoStore(const CommandRow& row, const std::string& rest, Command& c) {
    // A limit of two, not one, so that a second word is noticed and refused instead of becoming
    // part of the key.
    c.args = split(rest, 2);
    if (c.args.size() != 1) return usage(row);
    return std::nullopt;
}

std::optional<std::string> runExpectNoStore(RunContext& x, const Command& c) {
    for (const auto& e : x.store.entries())
        if (e.key == c.args[0]) return "expect nostore " + c.args[0] + ": found " + describe(e);
    return std::nullopt;
}

std::optional<std::string> parseExpectActive(const CommandRow& row, const std::string& rest, Command& c) {
    // The name may hold spaces ("Canvas/MenuPage/Levels/Strip 5/Play"): the last word is the state.
    std::string name, state;
    nameAndLastWord(rest, name, state);
    // The state must be spelled exactly true or false; a different last word gives the usage
    // message.
    if (name.empty() || (state != "true" && state != "false")) return usage(row);
    c.args = {name, state};
    return std::nullopt;
}

std::optional<std::string> runExpectActive(RunContext& x, const Command& c) {
    // Inactive objects are searched too, otherwise expecting `false` could not find its object. A
    // name that matches nothing fails in both cases, so `false` does not mean absent.
    engine::GameObject* o = findObject(x.world, c.args[0], true);
    if (!o) return "expect active " + c.args[0] + ": no object of that name";
    bool want = c.args[1] == "true";
    // Asks for the state in the hierarchy: an object that is on under a parent that is off counts
    // as inactive.
    if (o->activeInHierarchy() != want)
        return "expect active " + c.args[0] + " " + c.args[1] + ": found " + (o->activeInHierarchy() ? "true" : "false");
    return std::nullopt;
}

std::optional<std::string> parseExpectScene(const CommandRow& row, const std::string& rest, Command& c) {
    // As in parseExpectNoStore, the limit of two exposes a surplus word, so the scene name must be
    // a single word.
    c.args = split(rest, 2);
    if (c.args.size() != 1) return usage(row);
    return std::nullopt;
}

std::optional<std::string> runExpectScene(RunContext& x, const Command& c) {
    if (x.world.scenes().activeSceneName() != c.args[0])
        return "expect scene " + c.args[0] + ": found " + x.world.scenes().activeSceneName();
    return std::nullopt;
}

std::optional<std::string> parseExpectTimeScale(const CommandRow& row, const std::string& rest, Command& c) {
    if (!parseDouble(rest, c.number)) return usage(row);
    c.args = {rest};
    return std::nullopt;
}

std::optional<std::string> runExpectTimeScale(RunContext& x, const Command& c) {
    // A fixed tolerance absorbs rounding between the script's decimal number and the world's
    // value.
    if (std::fabs(x.world.timeScale() - c.number) > 1e-6) {
        std::ostringstream s;
        s << x.world.timeScale();
        return "expect timescale " + c.args.back() + ": found " + s.str();
    }
    return std::nullopt;
}

std::optional<std::string> parseExpectNear(const CommandRow& row, const std::string& rest, Command& c) {
    // Three coordinates plus the target and the tolerance make five words in c.args, which
    // runExpectNear relies on when it repeats the line in its failure.
    return parseTargetAt(row, rest, c, 3);
}

// Measures the straight-line distance from the object's position to the point. A target at (3, 4,
// 0) checked against the origin is 5 away, so it passes with a tolerance of 5 and fails with 4.9.
std::optional<std::string> runExpectNear(RunContext& x, const Command& c) {
    const std::string head = "expect near " + c.args[0];
    Resolved target = resolve(x.world, c);
    if (!target.error.empty()) return head + ": " + target.error;
    engine::GameObject* o = target.objectOf();
    if (!o) return head + ": no object or class of that name";
    engine::Vector3 at = o->transform().position();
    double dx = at.x - c.point[0], dy = at.y - c.point[1], dz = at.z - c.point[2];
    double distance = std::sqrt(dx * dx + dy * dy + dz * dz);
    // Written as a negated <= so that a NaN distance fails; `distance > c.number` would be false
    // for NaN and let it pass.
    if (!(distance <= c.number))
        return head + " " + c.args[1] + " " + c.args[2] + " " + c.args[3] + " " + c.args[4] + ": found " + o->name() +
               " at " + formatPoint(at) + ", " + formatNumber(distance) + " away";
    return std::nullopt;
}

std::optional<std::string> parseExpectCount(const CommandRow& row, const std::string& rest, Command& c) {
    // N is the last word, so a name may have spaces.
    auto last = rest.find_last_of(" \t");
    // Without a blank there is one word at most, so either the selector or the count is missing.
    if (last == std::string::npos) return usage(row);
    std::string selector = trimmed(std::string_view(rest).substr(0, last));
    std::string n = rest.substr(last + 1);
    if (n.empty() || n.front() == '+' || !parseCount(n, c.count)) return "'" + n + "' is not a count";
    CountSelector s = countSelector(selector);
    // Catches a prefix with nothing after it. An empty name would be part of every name and count
    // every object.
    if (s.value.empty()) return usage(row);
    if (s.by == CountSelector::By::Class) {
        // A class is written without colons or blanks, so a mistyped prefix such as "tags:Enemy"
        // is refused here instead of counting as a class with no objects.
        if (selector.find_first_of(": \t") != std::string::npos)
            return "'" + selector + "' is not CLASS, tag:TAG or name:TEXT";
        // A misspelled class would have no objects, and an expected count of 0 would then pass
        // without testing anything.
        if (!classMayExist(selector)) return "no class is named '" + selector + "'";
    }
    c.args = {selector, n};
    return std::nullopt;
}

std::optional<std::string> runExpectCount(RunContext& x, const Command& c) {
    CountSelector selector = countSelector(c.args[0]);
    long long found = 0;
    std::string names;
    for (const auto& o : x.world.objects()) {
        // Objects asked to be destroyed may still be in the world's list, so they are left out by
        // hand.
        if (o->destroyRequested() || !counts(*o, selector)) continue;
        // Counting goes on past five, but just the first five names are kept for the message. With
        // seven found it reads "found 7" and ends its list in ", ...".
        if (++found <= 5) names += (found > 1 ? ", " : "") + o->name();
    }
    if (found == c.count) return std::nullopt;
    std::string message = "expect count " + c.args[0] + " " + c.args[1] + ": found " + std::to_string(found);
    if (found > 0) message += " (" + names + (found > 5 ? ", ...)" : ")");
    return message;
}

std::optional<std::string> parseExpectText(const CommandRow& row, const std::string& rest, Command& c) {
    std::string target;
    std::string_view after;
    if (auto error = takeTarget(rest, c, target, after)) return error;
    if (target.empty()) return usage(row);
    // The text may be empty, which expects an empty label, so a missing text is not a usage error
    // here.
    c.args = {target, trimmed(after)};
    return std::nullopt;
}

std::optional<std::string> runExpectText(RunContext& x, const Command& c) {
    const std::string head = "expect text " + c.args[0];
    Resolved target = resolve(x.world, c);
    if (!target.error.empty()) return head + ": " + target.error;
    engine::GameObject* o = target.objectOf();
    if (!o) return head + ": no object of that name";
    auto* label = o->getComponent<engine::Text>();
    if (!label) return head + ": " + o->name() + " has no text";
    // The label must equal the text in full; part of it is not enough.
    if (label->text != c.args[1])
        return head + (c.args[1].empty() ? "" : " " + c.args[1]) + ": found '" + label->text + "'";
    return std::nullopt;
}

std::optional<std::string> parseExpectField(const CommandRow& row, const std::string& rest, Command& c) {
    std::string_view t = rest;
    std::string target, error;
    bool quoted = false;
    if (!takeWord(t, target, quoted, error)) return error;
    // The value is the last part and keeps its blanks; the field name is a single word.
    auto a = split(t, 2);
    // `""` is the empty text: a field can be expected empty.
    if (a.size() == 2 && a[1] == "\"\"") a[1].clear();
    if (target.empty() || a.size() != 2) return usage(row);
    if (!parseTarget(c, target, quoted, error)) return error;
    // A class reference tells the class while the script is parsed, so a wrong field or value is
    // reported before the command runs. For an object name the components are known at run time,
    // and runExpectField finds such mistakes then.
    if (c.classIndex >= 0) {
        const engine::ClassInfo* cls = registry().findClass(c.className);
        const engine::FieldInfo* f = registry().findField(*cls, a[0]);
        // Static fields are looked up after instance fields, the same order as in readOn, so the
        // type checked here is that of the field read later.
        const engine::StaticFieldInfo* sf = f ? nullptr : registry().findStatic(*cls, a[0]);
        if (!f && !sf) return c.className + " has no field " + a[0];
        const engine::FieldType& type = f ? f->type : sf->type;
        engine::Value parsed;
        std::string why;
        // Just these plain kinds are checked early. For the others, matches() may still accept a
        // text by its printed form, so a failed parse would not prove it wrong.
        bool scalar = type.kind == engine::ValueKind::Bool || type.kind == engine::ValueKind::Int ||
                      type.kind == engine::ValueKind::Float;
        if (scalar && !engine::parseValue(type, a[1], parsed, why))
            return "'" + a[1] + "' is not a value of " + c.className + "." + a[0] + " (" + type.describe() + ")";
    }
    c.args = {target, a[0], a[1]};
    return std::nullopt;
}

std::optional<std::string> runExpectField(RunContext& x, const Command& c) {
    const std::string& name = c.args[0];
    const std::string head = "expect field " + name;
    Resolved target = resolve(x.world, c);
    if (!target.error.empty()) return head + ": " + target.error;
    const std::string& field = c.args[1];
    const std::string& want = c.args[2];
    FieldRead read;
    std::string error;
    // The field name goes into the message when the target is known. If the name matches neither
    // an object nor a class, the failure is about the name, and the field is left out.
    if (!readField(target, name, field, read, error))
        return head + (target.objectOf() || registry().findClass(name) ? " " + field : "") + ": " + error;
    if (!matches(read.type, read.value, want))
        return head + " " + field + " " + (want.empty() ? "\"\"" : want) + ": found " + engine::formatValue(read.value);
    return std::nullopt;
}

std::optional<std::string> parseDumpObject(const CommandRow& row, const std::string& rest, Command& c) {
    std::string target, error;
    std::string_view t = rest;
    bool quoted = false;
    if (!takeWord(t, target, quoted, error)) return error;
    // Nothing may follow the target, so a name with blanks has to be quoted.
    if (target.empty() || !trimmed(t).empty()) return usage(row);
    if (!parseTarget(c, target, quoted, error)) return error;
    c.args = {target};
    return std::nullopt;
}

std::optional<std::string> runDumpObject(RunContext& x, const Command& c) {
    const std::string& name = c.args[0];
    Resolved target = resolve(x.world, c);
    if (!target.error.empty()) return "dump object " + name + ": " + target.error;
    // A class reference goes through objectOf() too, so the dump covers the whole object and not
    // just that component. A class without an object still shows its static fields below.
    if (engine::GameObject* o = target.objectOf()) {
        dumpFields(x.out, *o);
    } else if (const engine::ClassInfo* cls = registry().findClass(name)) {
        x.out << "class " << cls->name << '\n';
        dumpStatics(x.out, *cls);
    } else {
        return "dump object " + name + ": no object or class of that name";
    }
    x.out.flush();
    return std::nullopt;
}

// Events of this process, oldest first; parameters compare as text, so level=3 matches the integer 3.
std::optional<std::string> parseExpectEvent(const CommandRow& row, const std::string& rest, Command& c) {
    // No limit on the words: the first is the event name and each further one a PARAM=VALUE pair,
    // so a value cannot hold blanks.
    auto a = split(rest, 0);
    if (a.empty()) return usage(row);
    for (std::size_t i = 1; i < a.size(); ++i) {
        auto eq = a[i].find('=');
        // A pair needs a parameter name, but the value after the sign may be empty.
        if (eq == std::string::npos || eq == 0) return "'" + a[i] + "' is not PARAM=VALUE: " + usage(row);
    }
    c.args = a;
    return std::nullopt;
}

// Passes as soon as one event has the name and all the listed parameters. Parameters the script
// does not mention are ignored, and a script that lists none matches on the name alone.
std::optional<std::string> runExpectEvent(RunContext&, const Command& c) {
    const auto journal = kits::backend::Analytics::journal();
    std::vector<std::string> sameName;
    for (const auto& e : journal) {
        if (e.name != c.args[0]) continue;
        bool all = true;
        for (std::size_t i = 1; i < c.args.size() && all; ++i) {
            auto eq = c.args[i].find('=');
            // Cut at the first equals sign, so a value may contain more of them: "a=b=c" is
            // parameter "a" with value "b=c".
            std::string name = c.args[i].substr(0, eq), value = c.args[i].substr(eq + 1);
            bool found = false;
            for (const auto& p : e.parameters) found = found || (p.name == name && p.text() == value);
            all = found;
        }
        if (all) return std::nullopt;
        // Events with the right name but other parameters are kept, since they are the most useful
        // thing to show on failure.
        sameName.push_back(describeEvent(e));
    }
    std::string head = "expect event";
    for (const auto& a : c.args) head += " " + a;
    // The failure has three forms: nothing was sent, the name was sent with other parameters, or
    // other events were sent. The last two list five events at most.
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

// `wait until active PATH true|false [max S]`, `wait until field TARGET FIELD VALUE [max S]`: the
// expectation's own words, then how long it may take.
std::optional<std::string> parseWaitUntil(const CommandRow&, const std::string& rest, Command& c) {
    // For "field Player health 3 max 5" the kind is "field". The last word is 5 and the one before
    // it is "max", so 5 becomes the limit and "Player health 3" goes on to the parser of `expect
    // field`.
    auto sub = split(rest, 2);
    const std::string what = sub.empty() ? "" : sub[0];
    std::string words = sub.size() > 1 ? sub[1] : "";
    c.maxSeconds = kDefaultWaitUntilSeconds;
    if (auto last = words.find_last_of(" \t"); last != std::string::npos) {
        std::string before = trimmed(std::string_view(words).substr(0, last));
        // Without "max" just before it, the last word belongs to the expectation and the default
        // limit stays.
        if (auto space = before.find_last_of(" \t"); space != std::string::npos && before.substr(space + 1) == "max") {
            const std::string seconds = words.substr(last + 1);
            if (!parseDouble(seconds, c.maxSeconds) || c.maxSeconds < 0)
                return "'" + seconds + "' is not a number of seconds";
            if (c.maxSeconds > kMaxScriptSeconds) return "'" + seconds + "' seconds is longer than a run can be";
            words = trimmed(std::string_view(before).substr(0, space));
        }
    }
    const CommandRow* inner = nullptr;
    // The condition is found in the command table under its `expect` name, so its own parser and
    // runner are reused. The test on the kind limits this to the two expectations that can be
    // waited for.
    for (const CommandRow& r : commandTable())
        if (r.name == "expect " + what && (r.kind == Command::Kind::ExpectActive || r.kind == Command::Kind::ExpectField))
            inner = &r;
    if (!inner)
        return "expected 'wait until active NAME true|false [max SECONDS]' or 'wait until field TARGET FIELD VALUE "
               "[max SECONDS]'";
    // The inner parser fills this same command, so c.args has the layout its runner expects. Its
    // usage text speaks of `expect`, so that message is rebuilt: substr(7) drops "expect " from
    // the grammar. Other messages pass unchanged.
    if (auto why = inner->parse(*inner, words, c))
        return *why == usage(*inner) ? "expected 'wait until " + std::string(inner->grammar).substr(7) + " [max SECONDS]'"
                                     : *why;
    // Remembered so that runWaitUntil can look up the row again when the line runs.
    c.until = inner->kind;
    return std::nullopt;
}

std::string waitUntilTimedOut(const Command& c, const std::string& lastFailure) {
    std::string head = c.until == Command::Kind::ExpectActive ? "wait until active" : "wait until field";
    for (const auto& a : c.args) head += " " + a;
    // Drops the part of the expectation's message that repeats its words. "expect active Door
    // true: found false" leaves "found false", which goes in brackets after the time. A message
    // without a colon and blank is used whole.
    auto colon = lastFailure.find(": ");
    std::string found = colon == std::string::npos ? lastFailure : lastFailure.substr(colon + 2);
    return head + ": still not so after " + formatNumber(c.maxSeconds) + " s (" + found + ")";
}

// Checks first and advances afterwards, so a condition that already holds takes no frames and `max
// 0` checks exactly once.
std::optional<std::string> runWaitUntil(RunContext& x, const Command& c) {
    const long long limit = x.framesFor(c.maxSeconds);
    const CommandRow& condition = rowOf(c.until);
    for (long long waited = 0;; ++waited) {
        auto failure = condition.run(x, c);
        if (!failure) return std::nullopt;
        // Tested after the check, so the state left by the last frame is still judged. A limit of
        // 100 frames means up to 101 checks.
        if (waited >= limit) return waitUntilTimedOut(c, *failure);
        x.driver.frames(1);
    }
}

}  // namespace app::scenario

// The text and neutral forms of field values (declared in property_registry.h): formatValue,
// parseValue and convertValue. The registry's own lookups are in property_registry.cpp.
#include "engine/core/property_registry.h"

#include <charconv>
#include <cmath>

#include "engine/core/text.h"

namespace engine {

// ---- Text form ---------------------------------------------------------------

namespace {

// A double that survives the trip through float is printed with float precision, any other with
// double precision. A whole value such as 600.0 prints as "600" and is read back as an integer,
// which convertValue() accepts for a Float field.
std::string formatNumber(double d) {
    char buffer[64];
    // Floats widened to double print as the float they were ("0.95", not 0.949999988…).
    float f = static_cast<float>(d);
    std::to_chars_result r = static_cast<double>(f) == d ? std::to_chars(buffer, buffer + sizeof buffer, f)
                                                         : std::to_chars(buffer, buffer + sizeof buffer, d);
    // std::to_chars writes no terminating zero, so the string is built from the range up to r.ptr.
    return std::string(buffer, r.ptr);
}

std::string formatTuple(std::initializer_list<float> values) {
    std::string s = "(";
    bool first = true;
    for (float v : values) {
        if (!first) s += ", ";
        s += formatNumber(v);
        first = false;
    }
    return s + ")";
}

// Texts inside a list or record are quoted so that a comma or bracket in them does not end the
// element, and so that the text "true" is not read back as a bool. Quotes and backslashes get a
// backslash in front, which readQuoted() removes again.
std::string formatNested(const Value& v) {
    if (auto* s = v.as<std::string>()) {
        std::string quoted = "\"";
        for (char c : *s) {
            if (c == '"' || c == '\\') quoted += '\\';
            quoted += c;
        }
        return quoted + "\"";
    }
    return formatValue(v);
}

}  // namespace

// A text at the top level is written bare, without quotes or escapes, which matches parseValue()
// taking the whole input as the value of a Text field.
std::string formatValue(const Value& value) {
    struct Format {
        std::string operator()(std::monostate) const { return "null"; }
        std::string operator()(bool b) const { return b ? "true" : "false"; }
        std::string operator()(std::int64_t i) const { return std::to_string(i); }
        std::string operator()(double d) const { return formatNumber(d); }
        std::string operator()(const std::string& s) const { return s; }
        std::string operator()(Vector2 v) const { return formatTuple({v.x, v.y}); }
        std::string operator()(Vector3 v) const { return formatTuple({v.x, v.y, v.z}); }
        std::string operator()(Color c) const { return formatTuple({c.r, c.g, c.b, c.a}); }
        std::string operator()(Quaternion q) const { return formatTuple({q.x, q.y, q.z, q.w}); }
        std::string operator()(const ObjectReference& r) const {
            Object* target = r.target.get();
            // Without a live target the stored path is written back, with ":" and the component if
            // one is named, so an unresolved reference keeps its text. An empty path gives "null".
            if (!target) return r.path.empty() ? "null" : r.path + (r.component.empty() ? "" : ":" + r.component);
            if (auto* o = dynamic_cast<GameObject*>(target)) return objectPath(*o);
            // ObjectReference holds either a GameObject or a Component, so what fails the cast
            // above is taken as a Component without a further check.
            auto* c = static_cast<Component*>(target);
            const ClassInfo* cls = PropertyRegistry::global().classOf(*c);
            // The registered class name is preferred because convertValue() splits off a ":Class"
            // suffix only when the registry knows that name.
            return objectPath(c->gameObject()) + ":" + (cls ? cls->name : c->typeName());
        }
        std::string operator()(const AssetReference& a) const {
            if (!a.name.empty()) return a.name;
            return a.asset ? "(unnamed " + a.kind + ")" : "null";
        }
        std::string operator()(const ValueList& l) const {
            std::string s = "[";
            for (std::size_t i = 0; i < l.size(); ++i) s += (i ? ", " : "") + formatNested(l[i]);
            return s + "]";
        }
        std::string operator()(const ValueRecord& r) const {
            std::string s = "{";
            for (std::size_t i = 0; i < r.size(); ++i) s += (i ? ", " : "") + r[i].first + ": " + formatNested(r[i].second);
            return s + "}";
        }
    };
    return std::visit(Format{}, value.storage());
}

namespace {

// A small reader of the text form's structure into a neutral Value:
// (a, b) and [a, b] are lists, {k: v} records, "…" texts, bare words texts,
// numbers numbers, true/false bools, null null.
class TextReader {
public:
    // Only a view is kept, so the text must outlive the reader. The Values it produces own copies
    // of their texts.
    explicit TextReader(std::string_view text) : m_text(text) {}

    // The value must use up the whole text apart from trailing spaces and tabs: "[1] x" reads the
    // list and then fails on the "x".
    bool readAll(Value& out, std::string& error) {
        if (!read(out, error, 0)) return false;
        skipSpace();
        if (m_pos != m_text.size()) {
            error = "has unexpected text after the value: '" + std::string(m_text.substr(m_pos)) + "'";
            return false;
        }
        return true;
    }

private:
    void skipSpace() {
        while (m_pos < m_text.size() && (m_text[m_pos] == ' ' || m_text[m_pos] == '\t')) ++m_pos;
    }

    bool read(Value& out, std::string& error, int depth) {
        // The depth limit bounds the recursion through readList() and readRecord(). The outermost
        // value has depth 0, and a value at depth 33 is refused.
        if (depth > 32) {
            error = "nests too deeply";
            return false;
        }
        skipSpace();
        if (m_pos >= m_text.size()) {
            error = "is missing a value";
            return false;
        }
        char c = m_text[m_pos];
        if (c == '(' || c == '[') return readList(out, error, depth, c == '(' ? ')' : ']');
        if (c == '{') return readRecord(out, error, depth);
        if (c == '"') return readQuoted(out, error);
        // A bare word runs up to the next comma or closing bracket, so spaces inside a name are
        // kept and only those at its end are cut. An empty word, as between the commas of
        // "[1,,2]", becomes an empty text.
        std::size_t start = m_pos;
        while (m_pos < m_text.size() && std::string_view(",)]}").find(m_text[m_pos]) == std::string_view::npos) ++m_pos;
        std::string_view word = m_text.substr(start, m_pos - start);
        while (!word.empty() && (word.back() == ' ' || word.back() == '\t')) word.remove_suffix(1);
        out = wordValue(word);
        return true;
    }

    // Integer is tried before double, and each must use up the whole word. "600" becomes an
    // integer; "0.95" stops the integer parse at the point and becomes a double. An integer too
    // large for 64 bits also ends up as a double, and what fits neither, such as "1e400", stays a
    // text.
    static Value wordValue(std::string_view word) {
        if (word == "null") return Value();
        if (word == "true") return Value(true);
        if (word == "false") return Value(false);
        std::int64_t i = 0;
        auto [iend, iec] = std::from_chars(word.data(), word.data() + word.size(), i);
        if (iec == std::errc() && iend == word.data() + word.size()) return Value(i);
        double d = 0;
        auto [dend, dec] = std::from_chars(word.data(), word.data() + word.size(), d);
        if (dec == std::errc() && dend == word.data() + word.size()) return Value(d);
        return Value(std::string(word));
    }

    bool readQuoted(Value& out, std::string& error) {
        std::string s;
        ++m_pos;
        while (m_pos < m_text.size() && m_text[m_pos] != '"') {
            // A backslash is dropped and the character after it taken literally, so an escaped
            // quote does not end the text. There are no special escapes: backslash and n give a
            // plain n.
            if (m_text[m_pos] == '\\' && m_pos + 1 < m_text.size()) ++m_pos;
            s += m_text[m_pos++];
        }
        if (m_pos >= m_text.size()) {
            error = "has an unterminated quoted text";
            return false;
        }
        ++m_pos;
        out = Value(std::move(s));
        return true;
    }

    bool readList(Value& out, std::string& error, int depth, char close) {
        ++m_pos;
        ValueList list;
        skipSpace();
        // The empty list is handled before the loop, because read() would turn the nothing before
        // the bracket into one empty text.
        if (m_pos < m_text.size() && m_text[m_pos] == close) {
            ++m_pos;
            out = Value(std::move(list));
            return true;
        }
        while (true) {
            Value element;
            if (!read(element, error, depth + 1)) return false;
            list.push_back(std::move(element));
            skipSpace();
            if (m_pos < m_text.size() && m_text[m_pos] == ',') {
                ++m_pos;
                continue;
            }
            if (m_pos < m_text.size() && m_text[m_pos] == close) {
                ++m_pos;
                out = Value(std::move(list));
                return true;
            }
            // The closing bracket must match the opening one: "(1, 2]" stops at "]" and reports a
            // missing ")".
            error = std::string("is missing '") + close + "'";
            return false;
        }
    }

    // Member names are unquoted and run up to the first colon. Members keep their written order,
    // and repeated names are kept here; findMember() later picks the first. A comma before the
    // closing brace is an error, since a name has to follow it.
    bool readRecord(Value& out, std::string& error, int depth) {
        ++m_pos;
        ValueRecord record;
        skipSpace();
        if (m_pos < m_text.size() && m_text[m_pos] == '}') {
            ++m_pos;
            out = Value(std::move(record));
            return true;
        }
        while (true) {
            skipSpace();
            std::size_t start = m_pos;
            while (m_pos < m_text.size() && m_text[m_pos] != ':' && m_text[m_pos] != '}' && m_text[m_pos] != ',')
                ++m_pos;
            std::string key(m_text.substr(start, m_pos - start));
            while (!key.empty() && key.back() == ' ') key.pop_back();
            if (m_pos >= m_text.size() || m_text[m_pos] != ':' || key.empty()) {
                error = "has a record member without 'name:'";
                return false;
            }
            ++m_pos;
            Value member;
            if (!read(member, error, depth + 1)) return false;
            record.emplace_back(std::move(key), std::move(member));
            skipSpace();
            if (m_pos < m_text.size() && m_text[m_pos] == ',') {
                ++m_pos;
                continue;
            }
            if (m_pos < m_text.size() && m_text[m_pos] == '}') {
                ++m_pos;
                out = Value(std::move(record));
                return true;
            }
            error = "is missing '}'";
            return false;
        }
    }

    std::string_view m_text;
    std::size_t m_pos = 0;
};

using engine::trimmed;

// Reads a list of integers and doubles, mixed if need be, as floats. After a false result the
// contents of out are not meaningful.
bool numbers(const Value& v, std::vector<float>& out) {
    auto* list = v.as<ValueList>();
    if (!list) return false;
    out.clear();
    for (const Value& e : *list) {
        if (auto* d = e.as<double>()) out.push_back(static_cast<float>(*d));
        else if (auto* i = e.as<std::int64_t>()) out.push_back(static_cast<float>(*i));
        else return false;
        // Checked after the narrowing, so a finite double such as 1e39 that becomes infinite as a
        // float is refused along with infinities and NaN from the text.
        if (!std::isfinite(out.back())) return false;
    }
    return true;
}

}  // namespace

// Works in two stages: the expected kind decides how the text becomes a neutral Value, then
// convertValue() checks that Value and gives it the field's type. A Text field skips both and
// keeps the input untrimmed.
bool parseValue(const FieldType& type, std::string_view text, Value& out, std::string& error,
                const AssetTable& assets) {
    std::string_view t = trimmed(text);
    Value neutral;
    switch (type.kind) {
    case ValueKind::Text: out = Value(std::string(text)); return true;
    case ValueKind::Enum:
    case ValueKind::ObjectRef:
    case ValueKind::ComponentRef:
    case ValueKind::AssetRef:
        // Names and paths bypass TextReader, which would turn an asset called "12" into a number.
        // Digits given for an Enum therefore arrive as text and are matched against the names, not
        // used as an index.
        neutral = t == "null" ? Value() : Value(std::string(t));
        break;
    case ValueKind::Vector2:
    case ValueKind::Vector3:
    case ValueKind::Color:
    case ValueKind::Quaternion:
        // Also "1 2 3" and "1, 2, 3" without brackets.
        if (!t.empty() && t.front() != '(' && t.front() != '[') {
            std::string joined = "(";
            bool space = false;
            for (char c : t) {
                if (c == ' ' || c == '\t') space = true;
                else {
                    // A comma goes in only where a gap separates two numbers that have none. "1 2
                    // 3" becomes "(1,2,3"; in "1, 2, 3" the comma is already there when the gap
                    // ends, and in "1 , 2" it comes next, so neither gets a second one.
                    if (space && joined.size() > 1 && joined.back() != ',' && c != ',') joined += ',';
                    joined += c;
                    space = false;
                }
            }
            if (!TextReader(joined + ")").readAll(neutral, error)) return false;
            break;
        }
        // Bracketed text goes to the reader as it is. Empty text comes this way too and fails
        // there as a missing value.
        [[fallthrough]];
    default:
        if (!TextReader(t).readAll(neutral, error)) return false;
    }
    return convertValue(type, neutral, out, error, assets);
}

// Takes a neutral Value or, for most kinds, one that already has the target type and passes
// through. Lists and records recurse, each level putting its index or member name before the
// error, so a failure reads from the outside in, as in "size [1] expects ...". A failed conversion
// leaves out untouched.
bool convertValue(const FieldType& type, const Value& in, Value& out, std::string& error, const AssetTable& assets) {
    auto fail = [&] {
        error = "expects " + type.describe() + ", got " + (in.is<std::string>() ? "'" + *in.as<std::string>() + "'" : in.describe());
        return false;
    };
    std::vector<float> n;
    switch (type.kind) {
    case ValueKind::Bool:
        if (!in.is<bool>()) return fail();
        out = in;
        return true;
    case ValueKind::Int:
        if (in.is<std::int64_t>()) return out = in, true;
        // A double passes only when it is whole: 3.0 becomes 3 and 2.5 fails. The bound lies just
        // below the 64-bit limit of about 9.22e18, so the cast cannot overflow.
        if (auto* d = in.as<double>(); d && std::isfinite(*d) && std::trunc(*d) == *d && std::fabs(*d) < 9.2e18)
            return out = Value(static_cast<std::int64_t>(*d)), true;
        return fail();
    case ValueKind::Float:
        // Integers are widened so that the stored Value of a Float field is a double however the
        // number was written.
        if (auto* i = in.as<std::int64_t>()) return out = Value(static_cast<double>(*i)), true;
        if (auto* d = in.as<double>()) {
            if (!std::isfinite(*d)) return fail();
            return out = in, true;
        }
        return fail();
    case ValueKind::Text:
        if (!in.is<std::string>()) return fail();
        out = in;
        return true;
    case ValueKind::Vector2:
        if (in.is<Vector2>()) return out = in, true;
        if (!numbers(in, n) || n.size() != 2) return fail();
        return out = Value(Vector2{n[0], n[1]}), true;
    case ValueKind::Vector3:
        if (in.is<Vector3>()) return out = in, true;
        if (!numbers(in, n) || n.size() != 3) return fail();
        return out = Value(Vector3{n[0], n[1], n[2]}), true;
    case ValueKind::Color:
        if (in.is<Color>()) return out = in, true;
        if (!numbers(in, n) || (n.size() != 3 && n.size() != 4)) return fail();
        // With three numbers alpha is 1, so (1, 0, 0) becomes (1, 0, 0, 1).
        return out = Value(Color{n[0], n[1], n[2], n.size() == 4 ? n[3] : 1.0f}), true;
    case ValueKind::Quaternion:
        if (in.is<Quaternion>()) return out = in, true;
        if (!numbers(in, n) || (n.size() != 3 && n.size() != 4)) return fail();
        // Three numbers are Euler angles in degrees.
        if (n.size() == 3) return out = Value(Quaternion::euler({n[0], n[1], n[2]})), true;
        // Four numbers are taken in the order x, y, z, w, the order formatValue() writes.
        return out = Value(Quaternion{n[0], n[1], n[2], n[3]}), true;
    case ValueKind::Enum:
        if (auto* s = in.as<std::string>()) {
            // The name must match exactly, including case.
            if (std::find(type.enumNames.begin(), type.enumNames.end(), *s) == type.enumNames.end()) return fail();
            return out = in, true;
        }
        // An integer picks a name by position: with the names A, B and C, 1 gives "B". The name is
        // stored, not the number. Negative values are ruled out before the cast, which would wrap
        // them to huge indices.
        if (auto* i = in.as<std::int64_t>(); i && *i >= 0 && static_cast<std::size_t>(*i) < type.enumNames.size())
            return out = Value(type.enumNames[static_cast<std::size_t>(*i)]), true;
        return fail();
    // Text is only split into path and component here. The object is not looked up, so a path that
    // leads nowhere still converts and target stays empty.
    case ValueKind::ObjectRef:
    case ValueKind::ComponentRef: {
        if (in.isNull()) return out = Value(ObjectReference{}), true;
        if (in.is<ObjectReference>()) return out = in, true;
        auto* s = in.as<std::string>();
        if (!s) return fail();
        ObjectReference r;
        r.path = *s;
        if (type.kind == ValueKind::ComponentRef) {
            // "path:Class" names one component when the suffix is a registered class.
            auto colon = s->rfind(':');
            // The last colon counts. "Canvas/MenuPage:Image" splits when Image is a registered
            // class; otherwise the whole text remains the path, which lets object names contain
            // colons.
            if (colon != std::string::npos && PropertyRegistry::global().findClass(s->substr(colon + 1))) {
                r.path = s->substr(0, colon);
                r.component = s->substr(colon + 1);
            }
        }
        // Checked after the split, so ":Image" with nothing before the colon is refused like an
        // empty text.
        if (r.path.empty()) return fail();
        return out = Value(std::move(r)), true;
    }
    case ValueKind::AssetRef: {
        // The null reference still carries the field's asset kind, so it passes the kind check
        // below if it is converted again.
        if (in.isNull()) return out = Value(AssetReference{type.assetKind, {}, nullptr}), true;
        if (auto* a = in.as<AssetReference>()) {
            if (a->kind != type.assetKind) return fail();
            return out = in, true;
        }
        auto* s = in.as<std::string>();
        if (!s) return fail();
        // Unlike object references, assets are resolved at once, and an unknown name is an error.
        auto asset = assets.findRaw(type.assetKind, *s);
        if (!asset) {
            error = "names no " + type.assetKind + ": " + *s;
            return false;
        }
        return out = Value(AssetReference{type.assetKind, *s, std::move(asset)}), true;
    }
    case ValueKind::List: {
        auto* list = in.as<ValueList>();
        if (!list || !type.element) return fail();
        ValueList converted;
        converted.reserve(list->size());
        for (std::size_t i = 0; i < list->size(); ++i) {
            Value e;
            // The first element that fails ends the conversion, and the elements already converted
            // are dropped with the local list.
            if (!convertValue(*type.element, (*list)[i], e, error, assets)) {
                error = "[" + std::to_string(i) + "] " + error;
                return false;
            }
            converted.push_back(std::move(e));
        }
        return out = Value(std::move(converted)), true;
    }
    case ValueKind::Record: {
        auto* record = in.as<ValueRecord>();
        if (!record) return fail();
        // Unknown names are refused before any member is converted, so a misspelt member is
        // reported instead of being silently left out.
        for (const auto& entry : *record) {
            const auto& name = entry.first;  // a plain name: clang 14 lambdas cannot capture bindings
            if (std::none_of(type.members.begin(), type.members.end(), [&](const auto& m) { return m.first == name; })) {
                error = "has no member " + name + " (" + type.describe() + ")";
                return false;
            }
        }
        ValueRecord converted;
        // The result follows the type's member order, not the input's, and holds each declared
        // member. One that is absent or null stays a null Value without conversion: for members x
        // and y, the input {y: 2} gives x null and y 2.
        for (const auto& [name, memberType] : type.members) {
            const Value* member = findMember(*record, name);
            Value v;
            if (member && !member->isNull() && !convertValue(memberType, *member, v, error, assets)) {
                error = name + " " + error;
                return false;
            }
            converted.emplace_back(name, std::move(v));
        }
        return out = Value(std::move(converted)), true;
    }
    }
    // Reached only by a kind that has no case above.
    return fail();
}

}  // namespace engine

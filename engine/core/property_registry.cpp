#include "engine/core/property_registry.h"

#include "engine/core/text.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/core/behaviour.h"
#include "engine/core/enableable.h"
#include "engine/core/module.h"
#include "engine/core/world.h"

namespace engine {

FieldType::FieldType() = default;
FieldType::FieldType(const FieldType&) = default;
FieldType::FieldType(FieldType&&) noexcept = default;
FieldType& FieldType::operator=(const FieldType&) = default;
FieldType& FieldType::operator=(FieldType&&) noexcept = default;
FieldType::~FieldType() = default;

// ---- Types -------------------------------------------------------------------

FieldType scalarType(ValueKind kind) {
    FieldType t;
    t.kind = kind;
    return t;
}

FieldType enumType(std::vector<std::string> names) {
    FieldType t;
    t.kind = ValueKind::Enum;
    t.enumNames = std::move(names);
    return t;
}

FieldType listOf(FieldType element) {
    FieldType t;
    t.kind = ValueKind::List;
    t.element = std::make_shared<const FieldType>(std::move(element));
    return t;
}

FieldType recordOf(std::vector<std::pair<std::string, FieldType>> members) {
    FieldType t;
    t.kind = ValueKind::Record;
    t.members = std::move(members);
    return t;
}

FieldType assetType(std::string kind) {
    FieldType t;
    t.kind = ValueKind::AssetRef;
    t.assetKind = std::move(kind);
    return t;
}

std::string FieldType::describe() const {
    switch (kind) {
    case ValueKind::Bool: return "bool";
    case ValueKind::Int: return "int";
    case ValueKind::Float: return "float";
    case ValueKind::Text: return "text";
    case ValueKind::Vector2: return "Vector2";
    case ValueKind::Vector3: return "Vector3";
    case ValueKind::Color: return "Color";
    case ValueKind::Quaternion: return "Quaternion";
    case ValueKind::Enum: {
        std::string s = "one of";
        for (std::size_t i = 0; i < enumNames.size(); ++i) s += (i ? ", " : " ") + enumNames[i];
        return s;
    }
    case ValueKind::ObjectRef: return "reference to GameObject";
    case ValueKind::ComponentRef:
        return "reference to " + (componentType ? unqualifiedTypeName(*componentType) : std::string("Component"));
    case ValueKind::AssetRef: return "asset " + assetKind;
    case ValueKind::List: return "list of " + (element ? element->describe() : std::string("?"));
    case ValueKind::Record: {
        std::string s = "record {";
        for (std::size_t i = 0; i < members.size(); ++i) s += (i ? ", " : "") + members[i].first;
        return s + "}";
    }
    }
    return "?";
}

bool holdsReference(const FieldType& type) {
    switch (type.kind) {
    case ValueKind::ObjectRef:
    case ValueKind::ComponentRef: return true;
    case ValueKind::List: return type.element && holdsReference(*type.element);
    case ValueKind::Record:
        return std::any_of(type.members.begin(), type.members.end(),
                           [](const auto& m) { return holdsReference(m.second); });
    default: return false;
    }
}

// ---- Registry ----------------------------------------------------------------

namespace {

void registerCoreClasses(PropertyRegistry& r) {
    r.add<Component>("Component").noFactory();
    r.add<Transform>("Transform", "Component")
        .property("localPosition", &Transform::localPosition, &Transform::setLocalPosition)
        .property("localRotation", &Transform::localRotation, &Transform::setLocalRotation)
        .property("localScale", &Transform::localScale, &Transform::setLocalScale);
    r.add<Enableable>("Enableable", "Component").property("enabled", &Enableable::enabled, &Enableable::setEnabled);
    r.add<Behaviour>("Behaviour", "Enableable");
}

}  // namespace

PropertyRegistry& PropertyRegistry::global() {
    static PropertyRegistry* registry = [] {
        auto* r = new PropertyRegistry;  // never destroyed: static initialisers of other files register into it
        registerCoreClasses(*r);
        for (const Module& module : engineModules()) module.registerClasses(*r);
        return r;
    }();
    return *registry;
}

ClassInfo& PropertyRegistry::classEntry(std::string name, std::string base, const std::type_info* type) {
    auto [it, inserted] = m_classes.try_emplace(name);
    ClassInfo& info = it->second;
    if (inserted) info.name = name;
    if (!base.empty()) info.base = std::move(base);
    if (type) {
        info.type = type;
        m_byType[std::type_index(*type)] = name;
    }
    return info;
}

const ClassInfo* PropertyRegistry::findClass(std::string_view name) const {
    auto it = m_classes.find(name);
    return it == m_classes.end() ? nullptr : &it->second;
}

std::string PropertyRegistry::nameOf(const std::type_info& type) const {
    auto it = m_byType.find(std::type_index(type));
    return it == m_byType.end() ? std::string() : it->second;
}

const ClassInfo* PropertyRegistry::classOf(const Component& component) const {
    if (auto it = m_byType.find(std::type_index(typeid(component))); it != m_byType.end())
        return findClass(it->second);
    // An unregistered subclass: the deepest registered class it derives from.
    const ClassInfo* best = nullptr;
    int bestDepth = -1;
    for (const auto& [name, info] : m_classes) {
        if (!info.isInstance || !info.isInstance(component)) continue;
        int depth = 0;
        for (const ClassInfo* c = &info; c && !c->base.empty(); c = findClass(c->base)) ++depth;
        if (depth > bestDepth) best = &info, bestDepth = depth;
    }
    return best;
}

bool PropertyRegistry::derivesFrom(const ClassInfo& cls, std::string_view ancestor) const {
    int guard = 0;
    for (const ClassInfo* c = &cls; c && guard < 64; c = c->base.empty() ? nullptr : findClass(c->base), ++guard)
        if (c->name == ancestor) return true;
    return false;
}

std::vector<std::string> PropertyRegistry::classNames() const {
    std::vector<std::string> names;
    for (const auto& [name, info] : m_classes) names.push_back(name);
    return names;
}

namespace {
// Base first; a guard keeps a mistaken cycle of bases from looping.
std::vector<const ClassInfo*> chain(const PropertyRegistry& r, const ClassInfo& cls) {
    std::vector<const ClassInfo*> out;
    for (const ClassInfo* c = &cls; c && out.size() < 64; c = c->base.empty() ? nullptr : r.findClass(c->base))
        out.push_back(c);
    std::reverse(out.begin(), out.end());
    return out;
}

std::pair<std::string_view, std::string_view> splitQualified(std::string_view cls, std::string_view field) {
    if (!field.empty()) return {cls, field};
    auto dot = cls.rfind('.');
    if (dot == std::string_view::npos) return {cls, {}};
    return {cls.substr(0, dot), cls.substr(dot + 1)};
}
}  // namespace

const FieldInfo* PropertyRegistry::findField(const ClassInfo& cls, std::string_view field) const {
    auto classes = chain(*this, cls);
    // Derived classes may redeclare a field; the most derived one wins.
    for (auto it = classes.rbegin(); it != classes.rend(); ++it)
        for (const FieldInfo& f : (*it)->fields)
            if (f.name == field) return &f;
    return nullptr;
}

std::vector<const FieldInfo*> PropertyRegistry::fields(const ClassInfo& cls) const {
    std::vector<const FieldInfo*> out;
    for (const ClassInfo* c : chain(*this, cls))
        for (const FieldInfo& f : c->fields) {
            auto same = std::find_if(out.begin(), out.end(), [&](const FieldInfo* o) { return o->name == f.name; });
            if (same != out.end())
                *same = &f;
            else
                out.push_back(&f);
        }
    return out;
}

const StaticFieldInfo* PropertyRegistry::findStatic(const ClassInfo& cls, std::string_view field) const {
    auto classes = chain(*this, cls);
    for (auto it = classes.rbegin(); it != classes.rend(); ++it)
        for (const StaticFieldInfo& f : (*it)->statics)
            if (f.name == field) return &f;
    return nullptr;
}

std::vector<const StaticFieldInfo*> PropertyRegistry::statics(const ClassInfo& cls) const {
    std::vector<const StaticFieldInfo*> out;
    for (const ClassInfo* c : chain(*this, cls))
        for (const StaticFieldInfo& f : c->statics) out.push_back(&f);
    return out;
}

namespace {
const FieldInfo* fieldOf(const PropertyRegistry& r, const Component& c, std::string_view field, std::string& error) {
    const ClassInfo* cls = r.classOf(c);
    if (!cls) {
        error = c.typeName() + " has no registered fields";
        return nullptr;
    }
    const FieldInfo* f = r.findField(*cls, field);
    if (!f) error = cls->name + " has no field " + std::string(field);
    return f;
}
}  // namespace

bool PropertyRegistry::get(const Component& component, std::string_view field, Value& out, std::string& error) const {
    const FieldInfo* f = fieldOf(*this, component, field, error);
    if (!f) return false;
    out = f->get(component);
    return true;
}

bool PropertyRegistry::set(Component& component, std::string_view field, const Value& value, std::string& error) const {
    const FieldInfo* f = fieldOf(*this, component, field, error);
    if (!f) return false;
    std::string why;
    if (!f->set(component, value, why)) {
        error = classOf(component)->name + "." + f->name + " " + why;
        return false;
    }
    return true;
}

namespace {
GameObject* findInCurrentWorld(std::string_view path) {
    World* world = World::currentOrNull();
    return world ? world->find(path, true) : nullptr;
}
}  // namespace

bool PropertyRegistry::setText(Component& component, std::string_view field, std::string_view text,
                               std::string& error) const {
    const FieldInfo* f = fieldOf(*this, component, field, error);
    if (!f) return false;
    Value v;
    std::string why;
    if (!parseValue(f->type, text, v, why) || !resolveReferences(f->type, v, findInCurrentWorld, why) ||
        !f->set(component, v, why)) {
        error = classOf(component)->name + "." + f->name + " " + why;
        return false;
    }
    return true;
}

namespace {
const StaticFieldInfo* staticOf(const PropertyRegistry& r, std::string_view cls, std::string_view field,
                                std::string& error) {
    auto [className, fieldName] = splitQualified(cls, field);
    const ClassInfo* info = r.findClass(className);
    if (!info) {
        error = "no class " + std::string(className);
        return nullptr;
    }
    const StaticFieldInfo* f = r.findStatic(*info, fieldName);
    if (!f) error = info->name + " has no static field " + std::string(fieldName);
    return f;
}
}  // namespace

bool PropertyRegistry::getStatic(std::string_view cls, std::string_view field, Value& out, std::string& error) const {
    const StaticFieldInfo* f = staticOf(*this, cls, field, error);
    if (!f) return false;
    out = f->get();
    return true;
}

bool PropertyRegistry::setStatic(std::string_view cls, std::string_view field, const Value& value,
                                 std::string& error) const {
    const StaticFieldInfo* f = staticOf(*this, cls, field, error);
    if (!f) return false;
    std::string why;
    if (!f->set(value, why)) {
        error = std::string(splitQualified(cls, field).first) + "." + f->name + " " + why;
        return false;
    }
    return true;
}

bool PropertyRegistry::setStaticText(std::string_view cls, std::string_view field, std::string_view text,
                                     std::string& error) const {
    const StaticFieldInfo* f = staticOf(*this, cls, field, error);
    if (!f) return false;
    Value v;
    std::string why;
    if (!parseValue(f->type, text, v, why) || !resolveReferences(f->type, v, findInCurrentWorld, why) ||
        !f->set(v, why)) {
        error = std::string(splitQualified(cls, field).first) + "." + f->name + " " + why;
        return false;
    }
    return true;
}

Component* PropertyRegistry::create(GameObject& object, std::string_view className, std::string& error) const {
    const ClassInfo* cls = findClass(className);
    if (!cls || !cls->type) {
        error = "no component class " + std::string(className);
        return nullptr;
    }
    if (!cls->factory) {
        error = cls->name + " is not created by name";
        return nullptr;
    }
    return &cls->factory(object);
}

std::vector<std::pair<std::string, std::string>> PropertyRegistry::dump(const GameObject& object) const {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& c : object.components()) {
        const ClassInfo* cls = classOf(*c);
        if (!cls) continue;
        for (const FieldInfo* f : fields(*cls)) out.emplace_back(cls->name + "." + f->name, formatValue(f->get(*c)));
    }
    return out;
}

// ---- References --------------------------------------------------------------

std::string objectPath(const GameObject& object) {
    std::string path = object.name();
    for (Transform* t = object.transform().parent(); t; t = t->parent()) path = t->gameObject().name() + "/" + path;
    return path;
}

Component* detail::pickComponent(Object* target, const std::type_info&, std::string_view className,
                                 const std::function<Component*(Object*)>& cast) {
    if (auto* c = dynamic_cast<Component*>(target)) return cast(c);
    auto* object = dynamic_cast<GameObject*>(target);
    if (!object) return nullptr;
    const ClassInfo* wanted = className.empty() ? nullptr : PropertyRegistry::global().findClass(className);
    if (!className.empty() && (!wanted || !wanted->isInstance)) return nullptr;
    for (const auto& c : object->components()) {
        if (wanted && !wanted->isInstance(*c)) continue;
        if (Component* picked = cast(c.get())) return picked;
    }
    return nullptr;
}

bool resolveReferences(const FieldType& type, Value& value, const PathResolver& find, std::string& error) {
    switch (type.kind) {
    case ValueKind::ObjectRef:
    case ValueKind::ComponentRef: {
        auto* r = value.as<ObjectReference>();
        if (!r || r->path.empty() || r->target) return true;
        GameObject* object = find(r->path);
        if (!object) {
            error = "names nothing: " + r->path;
            return false;
        }
        r->target = Ref<Object>(static_cast<Object*>(object));
        return true;
    }
    case ValueKind::List: {
        auto* list = value.as<ValueList>();
        if (!list || !type.element) return true;
        for (std::size_t i = 0; i < list->size(); ++i)
            if (!resolveReferences(*type.element, (*list)[i], find, error)) {
                error = "[" + std::to_string(i) + "] " + error;
                return false;
            }
        return true;
    }
    case ValueKind::Record: {
        auto* record = value.as<ValueRecord>();
        if (!record) return true;
        for (auto& [name, member] : *record)
            for (const auto& [memberName, memberType] : type.members)
                if (memberName == name && !resolveReferences(memberType, member, find, error)) {
                    error = name + " " + error;
                    return false;
                }
        return true;
    }
    default: return true;
    }
}

// ---- Text form ---------------------------------------------------------------

namespace {

std::string formatNumber(double d) {
    char buffer[64];
    // Floats widened to double print as the float they were ("0.95", not 0.949999988…).
    float f = static_cast<float>(d);
    std::to_chars_result r = static_cast<double>(f) == d ? std::to_chars(buffer, buffer + sizeof buffer, f)
                                                         : std::to_chars(buffer, buffer + sizeof buffer, d);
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
            if (!target) return r.path.empty() ? "null" : r.path + (r.component.empty() ? "" : ":" + r.component);
            if (auto* o = dynamic_cast<GameObject*>(target)) return objectPath(*o);
            auto* c = static_cast<Component*>(target);
            const ClassInfo* cls = PropertyRegistry::global().classOf(*c);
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
    explicit TextReader(std::string_view text) : m_text(text) {}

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
        std::size_t start = m_pos;
        while (m_pos < m_text.size() && std::string_view(",)]}").find(m_text[m_pos]) == std::string_view::npos) ++m_pos;
        std::string_view word = m_text.substr(start, m_pos - start);
        while (!word.empty() && (word.back() == ' ' || word.back() == '\t')) word.remove_suffix(1);
        out = wordValue(word);
        return true;
    }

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
            error = std::string("is missing '") + close + "'";
            return false;
        }
    }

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

bool numbers(const Value& v, std::vector<float>& out) {
    auto* list = v.as<ValueList>();
    if (!list) return false;
    out.clear();
    for (const Value& e : *list) {
        if (auto* d = e.as<double>()) out.push_back(static_cast<float>(*d));
        else if (auto* i = e.as<std::int64_t>()) out.push_back(static_cast<float>(*i));
        else return false;
        if (!std::isfinite(out.back())) return false;
    }
    return true;
}

}  // namespace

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
                    if (space && joined.size() > 1 && joined.back() != ',' && c != ',') joined += ',';
                    joined += c;
                    space = false;
                }
            }
            if (!TextReader(joined + ")").readAll(neutral, error)) return false;
            break;
        }
        [[fallthrough]];
    default:
        if (!TextReader(t).readAll(neutral, error)) return false;
    }
    return convertValue(type, neutral, out, error, assets);
}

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
        if (auto* d = in.as<double>(); d && std::isfinite(*d) && std::trunc(*d) == *d && std::fabs(*d) < 9.2e18)
            return out = Value(static_cast<std::int64_t>(*d)), true;
        return fail();
    case ValueKind::Float:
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
        return out = Value(Color{n[0], n[1], n[2], n.size() == 4 ? n[3] : 1.0f}), true;
    case ValueKind::Quaternion:
        if (in.is<Quaternion>()) return out = in, true;
        if (!numbers(in, n) || (n.size() != 3 && n.size() != 4)) return fail();
        // Three numbers are Euler angles in degrees.
        if (n.size() == 3) return out = Value(Quaternion::euler({n[0], n[1], n[2]})), true;
        return out = Value(Quaternion{n[0], n[1], n[2], n[3]}), true;
    case ValueKind::Enum:
        if (auto* s = in.as<std::string>()) {
            if (std::find(type.enumNames.begin(), type.enumNames.end(), *s) == type.enumNames.end()) return fail();
            return out = in, true;
        }
        if (auto* i = in.as<std::int64_t>(); i && *i >= 0 && static_cast<std::size_t>(*i) < type.enumNames.size())
            return out = Value(type.enumNames[static_cast<std::size_t>(*i)]), true;
        return fail();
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
            if (colon != std::string::npos && PropertyRegistry::global().findClass(s->substr(colon + 1))) {
                r.path = s->substr(0, colon);
                r.component = s->substr(colon + 1);
            }
        }
        if (r.path.empty()) return fail();
        return out = Value(std::move(r)), true;
    }
    case ValueKind::AssetRef: {
        if (in.isNull()) return out = Value(AssetReference{type.assetKind, {}, nullptr}), true;
        if (auto* a = in.as<AssetReference>()) {
            if (a->kind != type.assetKind) return fail();
            return out = in, true;
        }
        auto* s = in.as<std::string>();
        if (!s) return fail();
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
        for (const auto& entry : *record) {
            const auto& name = entry.first;  // a plain name: clang 14 lambdas cannot capture bindings
            if (std::none_of(type.members.begin(), type.members.end(), [&](const auto& m) { return m.first == name; })) {
                error = "has no member " + name + " (" + type.describe() + ")";
                return false;
            }
        }
        ValueRecord converted;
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
    return fail();
}

}  // namespace engine

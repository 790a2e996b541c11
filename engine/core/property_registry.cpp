/*
 * Holds a table of component classes, each with named fields that are read and written through
 * type-erased getters and setters. Engine classes enter it when the global registry is first asked
 * for, and other code may extend it afterwards. An access by name first finds the component's most
 * derived registered class, then searches from that class up through its bases, then calls the
 * field's own get or set. Text takes a longer path: it is parsed to a value, its object paths are
 * resolved, and only then is it set. Failures come back as false or null with a reason in `error`.
 */
#include "engine/core/property_registry.h"

#include <algorithm>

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

// A name's position is the enum's number: {"Simple", "Filled"} makes Simple 0 and Filled 1,
// because fromValue casts the index to the enum. The names must therefore follow the C++ enum's
// order from 0 without gaps.
FieldType enumType(std::vector<std::string> names) {
    FieldType t;
    t.kind = ValueKind::Enum;
    t.enumNames = std::move(names);
    return t;
}

FieldType listOf(FieldType element) {
    FieldType t;
    t.kind = ValueKind::List;
    // The element type is shared and const, so copies of a list type, such as those captured by a
    // field's getter and setter, all point at one element description.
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

// This text ends up in error lines ("expects ..., got ..."). An enum of two names reads "one of
// Simple, Filled"; a record lists only its members' names, not their types.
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
    // Every enumerator returns above, so this is reached only by a kind that holds no declared
    // enumerator.
    return "?";
}

// Judges by the declared type alone, so a list type answers true even when the list at hand is
// empty. A list of records with one ComponentRef member is true; an asset is not counted, since it
// is looked up in the asset table and not by object path.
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

// Bases are given by name and looked up only when a chain is walked, so a class may be registered
// before its base.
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

// The static is initialised once, on the first call, with core classes before the modules'. A
// module has to register through the reference it is handed: calling global() from registerClasses
// would re-enter this initialisation, which is undefined behaviour.
PropertyRegistry& PropertyRegistry::global() {
    static PropertyRegistry* registry = [] {
        auto* r = new PropertyRegistry;  // never destroyed: static initialisers of other files register into it
        registerCoreClasses(*r);
        for (const Module& module : engineModules()) module.registerClasses(*r);
        return r;
    }();
    return *registry;
}

// Creates the entry or extends the one already there: an empty base or a null type leaves the
// stored one as it is. ClassBuilder keeps the returned reference, which stays valid as more
// classes arrive because map nodes do not move.
ClassInfo& PropertyRegistry::classEntry(std::string name, std::string base, const std::type_info* type) {
    // try_emplace copies `name` here, so it can still be used below for the entry and for
    // m_byType.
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

// An exact match on the object's dynamic type is tried first; only a class that was never
// registered itself falls through to the scan of all classes.
const ClassInfo* PropertyRegistry::classOf(const Component& component) const {
    if (auto it = m_byType.find(std::type_index(typeid(component))); it != m_byType.end())
        return findClass(it->second);
    // An unregistered subclass: the deepest registered class it derives from.
    const ClassInfo* best = nullptr;
    // Starts below zero so that a root class, whose depth is 0, can still win.
    int bestDepth = -1;
    for (const auto& [name, info] : m_classes) {
        // isInstance is empty for registered types that are not components, such as holders of
        // static fields.
        if (!info.isInstance || !info.isInstance(component)) continue;
        int depth = 0;
        // Depth counts the steps up to the root: Component 0, Enableable 1, Behaviour 2. An
        // unregistered subclass of Behaviour passes isInstance for all three, and Behaviour wins
        // with 2.
        for (const ClassInfo* c = &info; c && !c->base.empty(); c = findClass(c->base)) ++depth;
        if (depth > bestDepth) best = &info, bestDepth = depth;
    }
    return best;
}

// Compares registered names, not C++ types. The guard stops after 64 classes, so a cycle of bases
// ends in false.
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
    // Collects from the class up to its root, and the reverse below then gives Component,
    // Enableable, Behaviour for Behaviour. A base name that is not registered ends the chain
    // there.
    for (const ClassInfo* c = &cls; c && out.size() < 64; c = c->base.empty() ? nullptr : r.findClass(c->base))
        out.push_back(c);
    std::reverse(out.begin(), out.end());
    return out;
}

// With an empty field, "AdController.needFBBanner" splits into "AdController" and "needFBBanner".
// The last dot counts, so "A.B.c" gives class "A.B". Without a dot the field stays empty. The
// results are views into the caller's text and must not outlive it.
std::pair<std::string_view, std::string_view> splitQualified(std::string_view cls, std::string_view field) {
    if (!field.empty()) return {cls, field};
    auto dot = cls.rfind('.');
    if (dot == std::string_view::npos) return {cls, {}};
    return {cls.substr(0, dot), cls.substr(dot + 1)};
}
}  // namespace

// The result points into a class's `fields` vector, so adding another field to that class later
// can move it.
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
            // A redeclared field takes over the base's slot, so each name appears once and keeps
            // its early place: base {a, b} and derived {b, c} give a, the derived b, c.
            auto same = std::find_if(out.begin(), out.end(), [&](const FieldInfo* o) { return o->name == f.name; });
            if (same != out.end())
                *same = &f;
            else
                out.push_back(&f);
        }
    return out;
}

// Searches the most derived class first, as findField does. Within one class the first registered
// static of a name is found.
const StaticFieldInfo* PropertyRegistry::findStatic(const ClassInfo& cls, std::string_view field) const {
    auto classes = chain(*this, cls);
    for (auto it = classes.rbegin(); it != classes.rend(); ++it)
        for (const StaticFieldInfo& f : (*it)->statics)
            if (f.name == field) return &f;
    return nullptr;
}

// Unlike fields(), this does not merge names: a static declared again in a derived class is listed
// for both classes.
std::vector<const StaticFieldInfo*> PropertyRegistry::statics(const ClassInfo& cls) const {
    std::vector<const StaticFieldInfo*> out;
    for (const ClassInfo* c : chain(*this, cls))
        for (const StaticFieldInfo& f : c->statics) out.push_back(&f);
    return out;
}

namespace {
// The lookup shared by get, set and setText. `error` is written only when null is returned.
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
        // classOf cannot be null here, since fieldOf has already succeeded for this component. The
        // line names the component's class, even when a base declared the field.
        error = classOf(component)->name + "." + f->name + " " + why;
        return false;
    }
    return true;
}

namespace {
// Without a current world each lookup finds nothing, so a text with a non-empty object path is
// refused.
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
    // The order matters: parsing leaves references as bare paths, and a typed reference field
    // refuses a path without a target, so resolving must come before set. The first failing step
    // leaves its reason in `why`, and the field's setter is not reached if parsing or resolving
    // fails.
    if (!parseValue(f->type, text, v, why) || !resolveReferences(f->type, v, findInCurrentWorld, why) ||
        !f->set(component, v, why)) {
        error = classOf(component)->name + "." + f->name + " " + why;
        return false;
    }
    return true;
}

namespace {
// Accepts both ways of naming a static: class and field apart, or "Class.field" with an empty
// `field`.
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
        // Split again so that a qualified `cls` does not repeat the field: the line starts
        // "AdController.needFBBanner", not "AdController.needFBBanner.needFBBanner".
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
    // Same three steps and order as setText, but the setter takes no component.
    if (!parseValue(f->type, text, v, why) || !resolveReferences(f->type, v, findInCurrentWorld, why) ||
        !f->set(v, why)) {
        error = std::string(splitQualified(cls, field).first) + "." + f->name + " " + why;
        return false;
    }
    return true;
}

Component* PropertyRegistry::create(GameObject& object, std::string_view className, std::string& error) const {
    const ClassInfo* cls = findClass(className);
    // An entry can exist without a C++ type when classEntry was called with a null one; it is
    // treated as unknown.
    if (!cls || !cls->type) {
        error = "no component class " + std::string(className);
        return nullptr;
    }
    // Known classes without a factory end here, for example Component and Transform. Nothing has
    // been added to the object at this point.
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
        // The prefix is the component's own class, so the `enabled` that Enableable declares shows
        // as "Behaviour.enabled" on a Behaviour.
        for (const FieldInfo* f : fields(*cls)) out.emplace_back(cls->name + "." + f->name, formatValue(f->get(*c)));
    }
    return out;
}

// ---- References --------------------------------------------------------------

std::string objectPath(const GameObject& object) {
    std::string path = object.name();
    // Prepends one parent per step: "Play", "MenuPage/Play", "Canvas/MenuPage/Play". Siblings with
    // the same name get the same path, so a path need not identify one object.
    for (Transform* t = object.transform().parent(); t; t = t->parent()) path = t->gameObject().name() + "/" + path;
    return path;
}

Component* detail::pickComponent(Object* target, const std::type_info&, std::string_view className,
                                 const std::function<Component*(Object*)>& cast) {
    // A target that is already a component is only cast; the class name is not consulted.
    if (auto* c = dynamic_cast<Component*>(target)) return cast(c);
    auto* object = dynamic_cast<GameObject*>(target);
    if (!object) return nullptr;
    const ClassInfo* wanted = className.empty() ? nullptr : PropertyRegistry::global().findClass(className);
    // A class name that is unknown, or is no component class, gives null instead of falling back
    // to any component that fits the cast.
    if (!className.empty() && (!wanted || !wanted->isInstance)) return nullptr;
    for (const auto& c : object->components()) {
        // Both tests must pass: the named class, if there is one, and the C++ type checked by
        // `cast`. The first match in component order wins.
        if (wanted && !wanted->isInstance(*c)) continue;
        if (Component* picked = cast(c.get())) return picked;
    }
    return nullptr;
}

// Walks type and value side by side and fills in targets in place. A value whose form does not
// match its type counts as success here, leaving the mismatch for the setter to report. It stops
// at the first failure, and targets resolved before that stay filled in.
bool resolveReferences(const FieldType& type, Value& value, const PathResolver& find, std::string& error) {
    switch (type.kind) {
    case ValueKind::ObjectRef:
    case ValueKind::ComponentRef: {
        auto* r = value.as<ObjectReference>();
        // An empty path means a null reference, and a target already present is kept, so resolving
        // the same value twice does no harm.
        if (!r || r->path.empty() || r->target) return true;
        GameObject* object = find(r->path);
        if (!object) {
            error = "names nothing: " + r->path;
            return false;
        }
        // Only the object is stored, even for a component reference; fromValue picks the component
        // through pickComponent when the field is set.
        r->target = Ref<Object>(static_cast<Object*>(object));
        return true;
    }
    case ValueKind::List: {
        auto* list = value.as<ValueList>();
        if (!list || !type.element) return true;
        for (std::size_t i = 0; i < list->size(); ++i)
            if (!resolveReferences(*type.element, (*list)[i], find, error)) {
                // Each level puts its position in front as the call returns: a bad path in member
                // `target` of element 2 reads "[2] target names nothing: Canvas/Foo".
                error = "[" + std::to_string(i) + "] " + error;
                return false;
            }
        return true;
    }
    case ValueKind::Record: {
        auto* record = value.as<ValueRecord>();
        if (!record) return true;
        // Members are matched by name, so their order in the value is free, and a member the type
        // does not declare is passed over.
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

}  // namespace engine

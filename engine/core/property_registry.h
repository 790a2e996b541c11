#pragma once
// The property registry: every component and behaviour class declares its
// fields once, by name and type, and everything that reads or writes fields by
// name goes through here: the content loader, templates, the scenario driver
// (`expect field`, `dump object`) and, later, the window's inspector.
//
// What a class registers (usually in its own .cpp, at static initialisation):
//
//   static const bool registered = [] {
//       engine::PropertyRegistry::global().add<Loading>("Loading", "Behaviour")
//           .field("up", &Loading::up)                      // type deduced from the member
//           .field("rotateSpeed", &Loading::rotateSpeed)
//           .property("fillAmount", &Image::fillAmount, &Image::setFillAmount)
//           .field("type", &Image::type, engine::enumType({"Simple", "Filled"}))
//           .staticField("mee", Loading_kv::mee);           // class-level, reached by class name
//       return true;
//   }();
//
// Promises callers may rely on:
//  - A class knows its base class; its fields include the base's (base first).
//  - `create` adds a component by class name (classes with a factory: every
//    registered component except transforms and abstract bases).
//  - Static fields are reached by class name: getStatic("AdController", "needFBBanner")
//    or getStatic("AdController.needFBBanner").
//  - Unknown classes and fields, wrong types and unparsable text are a false
//    return with a one-line reason in `error`; nothing here throws or crashes.
//  - Setters accept the field's own Value type and the neutral form the content
//    loader builds from JSON (integers for floats, lists of numbers for vectors,
//    three Euler angles for rotations, texts for enums, paths for references).
//  - formatValue(get(...)) is the field's text form (see value.h); parsing that
//    text with the field's type gives back an equal value.
//  - Field types: bool, int, float, text, Vector2, Vector3, Color, Quaternion,
//    enums by name, references to objects, components and assets, lists of any
//    of these, and records (named members, e.g. a button's click bindings).

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/core/asset_table.h"
#include "engine/core/game_object.h"
#include "engine/core/statics.h"
#include "engine/core/value.h"

namespace engine {

enum class ValueKind { Bool, Int, Float, Text, Vector2, Vector3, Color, Quaternion, Enum, ObjectRef, ComponentRef,
                       AssetRef, List, Record };

/// A field's declared type.
struct FieldType {
    ValueKind kind = ValueKind::Int;
    std::vector<std::string> enumNames;         ///< Enum: the name of each value, from 0
    const std::type_info* componentType = nullptr;  ///< ComponentRef: the C++ class the reference must be
    std::string assetKind;                      ///< AssetRef: "Sprite", "Template" …
    std::shared_ptr<const FieldType> element;   ///< List: the element type
    std::vector<std::pair<std::string, FieldType>> members;  ///< Record: members in order

    // Out of line: `members` holds the type itself, so its vector may only be
    // made and copied where FieldType is complete (clang insists).
    FieldType();
    FieldType(const FieldType&);
    FieldType(FieldType&&) noexcept;
    FieldType& operator=(const FieldType&);
    FieldType& operator=(FieldType&&) noexcept;
    ~FieldType();

    /// "int", "list of Vector3", "reference to Image" …
    std::string describe() const;
};

FieldType enumType(std::vector<std::string> names);
FieldType listOf(FieldType element);
FieldType recordOf(std::vector<std::pair<std::string, FieldType>> members);
FieldType assetType(std::string kind);
FieldType scalarType(ValueKind kind);
/// A reference to a component of class T (or one derived from it).
template <class T>
FieldType componentRefType() {
    FieldType t;
    t.kind = ValueKind::ComponentRef;
    t.componentType = &typeid(T);
    return t;
}

/// One instance field of a class.
struct FieldInfo {
    std::string name;
    FieldType type;
    std::function<Value(const Component&)> get;
    /// Returns false with a reason when the value does not fit the field.
    std::function<bool(Component&, const Value&, std::string& error)> set;
};

/// One class-level (static) field.
struct StaticFieldInfo {
    std::string name;
    FieldType type;
    std::function<Value()> get;
    std::function<bool(const Value&, std::string& error)> set;
};

struct ClassInfo {
    std::string name;
    std::string base;  ///< empty for a root class
    const std::type_info* type = nullptr;
    /// Adds the component to an object; empty for classes not created by name.
    std::function<Component&(GameObject&)> factory;
    /// True when the component is of this class or one derived from it.
    std::function<bool(const Component&)> isInstance;
    std::vector<FieldInfo> fields;  ///< this class's own fields
    std::vector<StaticFieldInfo> statics;
};

template <class T>
class ClassBuilder;

class PropertyRegistry {
public:
    /// The process's registry, holding every engine class from the first call on.
    static PropertyRegistry& global();

    /// Registers (or extends) class `name` of C++ type T with base class `base`.
    template <class T>
    ClassBuilder<T> add(std::string name, std::string base = {});

    /// nullptr for an unknown name.
    const ClassInfo* findClass(std::string_view name) const;
    /// The most derived registered class of a component; nullptr when none is registered.
    const ClassInfo* classOf(const Component& component) const;
    /// The registered name of a C++ class, or empty.
    std::string nameOf(const std::type_info& type) const;
    /// True when `cls` is `ancestor` or derives from it.
    bool derivesFrom(const ClassInfo& cls, std::string_view ancestor) const;
    /// Every registered class name, sorted.
    std::vector<std::string> classNames() const;

    /// The field of that name on the class or one of its bases; nullptr when none.
    const FieldInfo* findField(const ClassInfo& cls, std::string_view field) const;
    /// Every field of the class, base classes' first.
    std::vector<const FieldInfo*> fields(const ClassInfo& cls) const;
    /// A static field of the class or one of its bases; nullptr when none.
    const StaticFieldInfo* findStatic(const ClassInfo& cls, std::string_view field) const;
    /// Every static field of the class, base classes' first.
    std::vector<const StaticFieldInfo*> statics(const ClassInfo& cls) const;

    /// Reads a field of a component (its most derived registered class's fields).
    bool get(const Component& component, std::string_view field, Value& out, std::string& error) const;
    /// Writes a field from its own Value type or the neutral form.
    bool set(Component& component, std::string_view field, const Value& value, std::string& error) const;
    /// Writes a field from its text form; references are found in the current world by path.
    bool setText(Component& component, std::string_view field, std::string_view text, std::string& error) const;

    /// Static fields by class and field name, or by "Class.field" in `cls` with `field` empty.
    bool getStatic(std::string_view cls, std::string_view field, Value& out, std::string& error) const;
    bool setStatic(std::string_view cls, std::string_view field, const Value& value, std::string& error) const;
    bool setStaticText(std::string_view cls, std::string_view field, std::string_view text,
                       std::string& error) const;

    /// Adds a component of the named class; nullptr with a reason when the class is
    /// unknown or is not created by name.
    Component* create(GameObject& object, std::string_view className, std::string& error) const;

    /// Every registered field of every component of the object, as
    /// {"Class.field", text form} pairs in component order.
    std::vector<std::pair<std::string, std::string>> dump(const GameObject& object) const;

    ClassInfo& classEntry(std::string name, std::string base, const std::type_info* type);

private:
    std::map<std::string, ClassInfo, std::less<>> m_classes;
    std::map<std::type_index, std::string> m_byType;
};

// ---- Text and neutral forms --------------------------------------------------

/// The text form of a value (see value.h).
std::string formatValue(const Value& value);
/// Finds an object by path for references parsed from text; nullptr when nothing matches.
using PathResolver = std::function<GameObject*(std::string_view path)>;
/// Parses the text form for a field of `type`. References stay unresolved
/// (path only); assets are looked up in `assets`.
bool parseValue(const FieldType& type, std::string_view text, Value& out, std::string& error,
                const AssetTable& assets = AssetTable::global());
/// Converts a neutral value (numbers, texts, bools, lists, records) to the
/// field's type; references stay unresolved, assets are looked up in `assets`.
bool convertValue(const FieldType& type, const Value& neutral, Value& out, std::string& error,
                  const AssetTable& assets = AssetTable::global());
/// Resolves every reference inside `value` (also in lists and records) through
/// `find`; false with the first path that names nothing, or names an object
/// without the component the type asks for.
bool resolveReferences(const FieldType& type, Value& value, const PathResolver& find, std::string& error);
/// "A/B/C" from the object's root.
std::string objectPath(const GameObject& object);
/// True when `v` holds a reference or contains one.
bool holdsReference(const FieldType& type);

// ---- Codecs between C++ fields and Values -------------------------------------

namespace detail {

template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
    using Target = T;
};
template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {
    using Element = T;
};
template <class T>
struct IsSharedAsset : std::false_type {};
template <class T>
struct IsSharedAsset<std::shared_ptr<T>> : std::true_type {
    using Asset = std::remove_const_t<T>;
};

/// Picks the component of the reference's class from a resolved object or component.
Component* pickComponent(Object* target, const std::type_info& type, std::string_view className,
                         const std::function<Component*(Object*)>& cast);

template <class M>
FieldType typeOf() {
    if constexpr (std::is_same_v<M, bool>) return scalarType(ValueKind::Bool);
    else if constexpr (std::is_integral_v<M>) return scalarType(ValueKind::Int);
    else if constexpr (std::is_floating_point_v<M>) return scalarType(ValueKind::Float);
    else if constexpr (std::is_same_v<M, std::string>) return scalarType(ValueKind::Text);
    else if constexpr (std::is_same_v<M, Vector2>) return scalarType(ValueKind::Vector2);
    else if constexpr (std::is_same_v<M, Vector3>) return scalarType(ValueKind::Vector3);
    else if constexpr (std::is_same_v<M, Color>) return scalarType(ValueKind::Color);
    else if constexpr (std::is_same_v<M, Quaternion>) return scalarType(ValueKind::Quaternion);
    else if constexpr (IsRef<M>::value) {
        using T = typename IsRef<M>::Target;
        if constexpr (std::is_same_v<T, GameObject>) return scalarType(ValueKind::ObjectRef);
        else return componentRefType<T>();
    } else if constexpr (IsVector<M>::value) return listOf(typeOf<typename IsVector<M>::Element>());
    else if constexpr (IsSharedAsset<M>::value) return assetType(assetKind<typename IsSharedAsset<M>::Asset>());
    else static_assert(sizeof(M) == 0, "this field type needs an explicit FieldType and a custom property");
}

/// Converts a typed (or neutral) Value to M. Enums need the field's names.
template <class M>
bool fromValue(const FieldType& type, const Value& in, M& out, std::string& error) {
    if constexpr (std::is_same_v<M, bool>) {
        if (auto* v = in.as<bool>()) return out = *v, true;
    } else if constexpr (std::is_enum_v<M>) {
        if (auto* v = in.as<std::string>()) {
            for (std::size_t i = 0; i < type.enumNames.size(); ++i)
                if (type.enumNames[i] == *v) return out = static_cast<M>(i), true;
        }
    } else if constexpr (std::is_integral_v<M>) {
        if (auto* v = in.as<std::int64_t>()) {
            if (*v < static_cast<std::int64_t>(std::numeric_limits<M>::min()) ||
                *v > static_cast<std::int64_t>(std::numeric_limits<M>::max())) {
                error = "is out of range: " + std::to_string(*v);
                return false;
            }
            return out = static_cast<M>(*v), true;
        }
    } else if constexpr (std::is_floating_point_v<M>) {
        if (auto* v = in.as<double>()) return out = static_cast<M>(*v), true;
        if (auto* v = in.as<std::int64_t>()) return out = static_cast<M>(*v), true;
    } else if constexpr (std::is_same_v<M, std::string> || std::is_same_v<M, Vector2> ||
                         std::is_same_v<M, Vector3> || std::is_same_v<M, Color> ||
                         std::is_same_v<M, Quaternion>) {
        if (auto* v = in.as<M>()) return out = *v, true;
    } else if constexpr (IsRef<M>::value) {
        using T = typename IsRef<M>::Target;
        if (in.isNull()) return out = nullptr, true;
        if (auto* r = in.as<ObjectReference>()) {
            Object* target = r->target.get();
            if (!target && !r->path.empty()) {
                error = "names nothing: " + r->path;
                return false;
            }
            if (!target) return out = nullptr, true;
            if constexpr (std::is_same_v<T, GameObject>) {
                if (auto* o = dynamic_cast<GameObject*>(target)) return out = o, true;
                if (auto* c = dynamic_cast<Component*>(target)) return out = &c->gameObject(), true;
                error = "is not an object";
                return false;
            } else {
                Component* c = pickComponent(target, typeid(T), r->component,
                                             [](Object* o) -> Component* { return dynamic_cast<T*>(o); });
                if (auto* t = dynamic_cast<T*>(c)) return out = t, true;
                error = "names no " + unqualifiedTypeName(typeid(T)) + (r->path.empty() ? "" : ": " + r->path);
                return false;
            }
        }
    } else if constexpr (IsVector<M>::value) {
        using E = typename IsVector<M>::Element;
        if (auto* list = in.as<ValueList>()) {
            M result;
            result.reserve(list->size());
            for (std::size_t i = 0; i < list->size(); ++i) {
                E element{};
                if (!fromValue<E>(*type.element, (*list)[i], element, error)) {
                    error = "[" + std::to_string(i) + "] " + error;
                    return false;
                }
                result.push_back(std::move(element));
            }
            out = std::move(result);
            return true;
        }
    } else if constexpr (IsSharedAsset<M>::value) {
        using A = typename IsSharedAsset<M>::Asset;
        if (in.isNull()) return out = nullptr, true;
        if (auto* a = in.as<AssetReference>()) {
            if (!a->asset && !a->name.empty()) {
                error = "names no " + type.assetKind + ": " + a->name;
                return false;
            }
            // Assets are immutable; a field typed shared_ptr<T> only reads it.
            out = std::const_pointer_cast<A>(std::static_pointer_cast<const A>(a->asset));
            return true;
        }
    }
    // Not the typed form: try the neutral one.
    Value converted;
    if (!convertValue(type, in, converted, error)) return false;
    if (converted == in) {
        error = "expects " + type.describe() + ", got " + in.describe();
        return false;
    }
    return fromValue<M>(type, converted, out, error);
}

template <class M>
Value toValue(const FieldType& type, const M& in) {
    if constexpr (std::is_same_v<M, bool>) return Value(in);
    else if constexpr (std::is_enum_v<M>) {
        auto i = static_cast<std::size_t>(in);
        return i < type.enumNames.size() ? Value(type.enumNames[i]) : Value(static_cast<std::int64_t>(i));
    } else if constexpr (std::is_integral_v<M>) return Value(static_cast<std::int64_t>(in));
    else if constexpr (std::is_floating_point_v<M>) return Value(static_cast<double>(in));
    else if constexpr (IsRef<M>::value) {
        ObjectReference r;
        r.target = Ref<Object>(static_cast<Object*>(in.get()));
        return Value(std::move(r));
    } else if constexpr (IsVector<M>::value) {
        ValueList list;
        list.reserve(in.size());
        for (const auto& e : in) list.push_back(toValue(*type.element, e));
        return Value(std::move(list));
    } else if constexpr (IsSharedAsset<M>::value) {
        AssetReference a;
        a.kind = type.assetKind;
        a.asset = in;
        a.name = AssetTable::global().nameOf(a.kind, in.get());
        // An asset made while running (a downloaded picture) is in no table: its own label names it.
        if constexpr (requires { in->name; })
            if (a.name.empty() && in) a.name = in->name;
        return Value(std::move(a));
    } else return Value(in);
}

}  // namespace detail

/// Fluent registration of one class's fields. Returned by PropertyRegistry::add.
template <class T>
class ClassBuilder {
public:
    explicit ClassBuilder(ClassInfo& info) : m_info(info) {}

    /// A public data member; its type is deduced (enums need `field(name, member, enumType(...))`).
    template <class M>
    ClassBuilder& field(std::string name, M T::*member) {
        return field(std::move(name), member, detail::typeOf<M>());
    }
    template <class M>
    ClassBuilder& field(std::string name, M T::*member, FieldType type) {
        return add(std::move(name), type,
                   [member, type](const Component& c) { return detail::toValue(type, static_cast<const T&>(c).*member); },
                   [member, type](Component& c, const Value& v, std::string& error) {
                       M value{};
                       if (!detail::fromValue(type, v, value, error)) return false;
                       static_cast<T&>(c).*member = std::move(value);
                       return true;
                   });
    }
    /// A getter/setter pair of member functions.
    template <class G, class S>
    ClassBuilder& property(std::string name, G getter, S setter) {
        using M = std::remove_cvref_t<std::invoke_result_t<G, const T&>>;
        return property(std::move(name), getter, setter, detail::typeOf<M>());
    }
    template <class G, class S>
    ClassBuilder& property(std::string name, G getter, S setter, FieldType type) {
        using M = std::remove_cvref_t<std::invoke_result_t<G, const T&>>;
        return add(std::move(name), type,
                   [getter, type](const Component& c) {
                       return detail::toValue(type, std::invoke(getter, static_cast<const T&>(c)));
                   },
                   [setter, type](Component& c, const Value& v, std::string& error) {
                       M value{};
                       if (!detail::fromValue(type, v, value, error)) return false;
                       std::invoke(setter, static_cast<T&>(c), std::move(value));
                       return true;
                   });
    }
    /// A field read and written by code of its own, on Values of `type`.
    ClassBuilder& custom(std::string name, FieldType type, std::function<Value(const T&)> get,
                         std::function<bool(T&, const Value&, std::string&)> set) {
        return add(std::move(name), std::move(type),
                   [get](const Component& c) { return get(static_cast<const T&>(c)); },
                   [set](Component& c, const Value& v, std::string& error) { return set(static_cast<T&>(c), v, error); });
    }
    /// A float getter/setter pair that refuses values that are not finite or
    /// that `valid` rejects, answering with `reason` instead of an error line.
    ClassBuilder& checkedFloat(std::string name, float (T::*get)() const, void (T::*set)(float), bool (*valid)(float),
                               const char* reason) {
        const FieldType type = scalarType(ValueKind::Float);
        return custom(
            std::move(name), type, [get](const T& c) { return Value(static_cast<double>((c.*get)())); },
            [set, valid, reason, type](T& c, const Value& in, std::string& error) {
                float v = 0;
                if (!detail::fromValue<float>(type, in, v, error)) return false;
                if (!std::isfinite(v) || !valid(v)) {
                    error = reason;
                    return false;
                }
                (c.*set)(v);
                return true;
            });
    }
    /// A class-level field (an engine::Static), reached by class name.
    template <class S>
    ClassBuilder& staticField(std::string name, Static<S>& field) {
        return staticField(std::move(name), field, detail::typeOf<S>());
    }
    template <class S>
    ClassBuilder& staticField(std::string name, Static<S>& field, FieldType type) {
        Static<S>* f = &field;
        return staticCustom(std::move(name), type, [f, type] { return detail::toValue(type, f->get()); },
                            [f, type](const Value& v, std::string& error) {
                                S value{};
                                if (!detail::fromValue(type, v, value, error)) return false;
                                *f = std::move(value);
                                return true;
                            });
    }
    ClassBuilder& staticCustom(std::string name, FieldType type, std::function<Value()> get,
                               std::function<bool(const Value&, std::string&)> set) {
        m_info.statics.push_back({std::move(name), std::move(type), std::move(get), std::move(set)});
        return *this;
    }
    /// Not created by name (the class is abstract, or made by the engine itself).
    ClassBuilder& noFactory() {
        m_info.factory = nullptr;
        return *this;
    }

private:
    ClassBuilder& add(std::string name, FieldType type, std::function<Value(const Component&)> get,
                      std::function<bool(Component&, const Value&, std::string&)> set) {
        if constexpr (std::is_base_of_v<Component, T>) {
            for (auto& f : m_info.fields)
                if (f.name == name) {
                    f = {std::move(name), std::move(type), std::move(get), std::move(set)};
                    return *this;
                }
            m_info.fields.push_back({std::move(name), std::move(type), std::move(get), std::move(set)});
        }
        return *this;
    }
    ClassInfo& m_info;
};

template <class T>
ClassBuilder<T> PropertyRegistry::add(std::string name, std::string base) {
    ClassInfo& info = classEntry(std::move(name), std::move(base), &typeid(T));
    if constexpr (std::is_base_of_v<Component, T>) {
        if constexpr (std::is_same_v<T, Component>)
            info.isInstance = [](const Component&) { return true; };
        else
            info.isInstance = [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; };
        if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T> &&
                      !std::is_base_of_v<Transform, T>)
            info.factory = [](GameObject& o) -> Component& { return o.addComponent<T>(); };
    }
    return ClassBuilder<T>(info);
}

}  // namespace engine

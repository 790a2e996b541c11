#pragma once
// engine::Value: one field's value as the property registry reads and writes it.
//
// A Value is one of: null, bool, integer, number, text, Vector2, Vector3, Color,
// Quaternion, a reference to an object or component, an asset, a list of
// Values, or a record (named members, in order). Enum fields travel as the
// enum's name in a text Value.
//
// The same type doubles as the neutral form the content loader builds from a
// JSON document (numbers, texts, bools, lists, records), which the registry
// then converts to the field's own type (see PropertyRegistry::convert).
//
// Text form (formatValue / parseValue in property_registry.h):
//   bool "true"/"false"; numbers shortest round-trip ("0.95", "600");
//   vectors and colours "(x, y)", "(x, y, z)", "(r, g, b, a)";
//   quaternions "(x, y, z, w)" (parsing also takes three Euler angles);
//   references: the object's path from its root "Canvas/MenuPage", or
//   "Canvas/MenuPage:Image" for a component; "null" when absent;
//   assets: the asset's name, or "null"; lists "[a, b]"; records "{name: v, ...}".

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace engine {

/// A reference by path, resolved later, or an object (GameObject or Component) already found.
struct ObjectReference {
    std::string path;       ///< path from the scene or template root; empty for null
    std::string component;  ///< a registered class name picking one component, or empty
    Ref<Object> target;     ///< the object once resolved
    friend bool operator==(const ObjectReference& a, const ObjectReference& b) {
        return a.path == b.path && a.component == b.component && a.target == b.target;
    }
};

/// A shared asset by name.
struct AssetReference {
    std::string kind;  ///< "Sprite", "Template", "Material" …
    std::string name;  ///< empty for null
    std::shared_ptr<const void> asset;
    friend bool operator==(const AssetReference& a, const AssetReference& b) {
        return a.kind == b.kind && a.name == b.name && a.asset == b.asset;
    }
};

class Value;
using ValueList = std::vector<Value>;
using ValueRecord = std::vector<std::pair<std::string, Value>>;

class Value {
public:
    using Storage = std::variant<std::monostate, bool, std::int64_t, double, std::string, Vector2, Vector3, Color,
                                 Quaternion, ObjectReference, AssetReference, ValueList, ValueRecord>;

    Value() = default;
    Value(bool v) : m_storage(v) {}
    Value(int v) : m_storage(static_cast<std::int64_t>(v)) {}
    Value(std::int64_t v) : m_storage(v) {}
    Value(float v) : m_storage(static_cast<double>(v)) {}
    Value(double v) : m_storage(v) {}
    Value(const char* v) : m_storage(std::string(v)) {}
    Value(std::string v) : m_storage(std::move(v)) {}
    Value(Vector2 v) : m_storage(v) {}
    Value(Vector3 v) : m_storage(v) {}
    Value(Color v) : m_storage(v) {}
    Value(Quaternion v) : m_storage(v) {}
    Value(ObjectReference v) : m_storage(std::move(v)) {}
    Value(AssetReference v) : m_storage(std::move(v)) {}
    Value(ValueList v) : m_storage(std::move(v)) {}
    Value(ValueRecord v) : m_storage(std::move(v)) {}

    bool isNull() const { return std::holds_alternative<std::monostate>(m_storage); }
    template <class T>
    bool is() const {
        return std::holds_alternative<T>(m_storage);
    }
    /// nullptr when the Value holds another type.
    template <class T>
    const T* as() const {
        return std::get_if<T>(&m_storage);
    }
    template <class T>
    T* as() {
        return std::get_if<T>(&m_storage);
    }
    const Storage& storage() const { return m_storage; }

    /// Short name of the held type, for error lines ("a number", "a text", "a list" …).
    std::string describe() const;

    friend bool operator==(const Value&, const Value&) = default;

private:
    Storage m_storage;
};

/// Record member by name; nullptr when absent.
const Value* findMember(const ValueRecord& record, std::string_view name);

}  // namespace engine

/*
 * Names the type a Value holds for use in messages, and finds a record's member by its name.
 */
#include "engine/core/value.h"

namespace engine {

// std::visit picks the overload for the held alternative, so a type added to Storage needs one
// here. Only lists give more than a fixed phrase: three elements read "a list of 3".
std::string Value::describe() const {
    struct Describe {
        std::string operator()(std::monostate) const { return "null"; }
        std::string operator()(bool) const { return "true or false"; }
        std::string operator()(std::int64_t) const { return "a whole number"; }
        std::string operator()(double) const { return "a number"; }
        std::string operator()(const std::string&) const { return "a text"; }
        std::string operator()(Vector2) const { return "a Vector2"; }
        std::string operator()(Vector3) const { return "a Vector3"; }
        std::string operator()(Color) const { return "a Color"; }
        std::string operator()(Quaternion) const { return "a Quaternion"; }
        std::string operator()(const ObjectReference&) const { return "a reference"; }
        std::string operator()(const AssetReference&) const { return "an asset"; }
        std::string operator()(const ValueList& l) const { return "a list of " + std::to_string(l.size()); }
        std::string operator()(const ValueRecord&) const { return "a record"; }
    };
    return std::visit(Describe{}, m_storage);
}

// Scans in order, so the first of two equal names wins. The pointer refers into the record and
// lasts only while the record is unchanged.
const Value* findMember(const ValueRecord& record, std::string_view name) {
    for (const auto& [key, value] : record)
        if (key == name) return &value;
    return nullptr;
}

}  // namespace engine

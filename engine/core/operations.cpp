#include "engine/core/operations.h"

#include <map>

namespace engine {

namespace {
std::map<std::pair<std::string, std::string>, StaticOperations::Fn, std::less<>>& registry() {
    static std::map<std::pair<std::string, std::string>, StaticOperations::Fn, std::less<>> r;
    return r;
}
}  // namespace

void StaticOperations::addFn(std::string_view owner, std::string_view name, Fn fn) {
    registry()[{std::string(owner), std::string(name)}] = fn;
}

StaticOperations::Fn StaticOperations::find(std::string_view owner, std::string_view name) {
    auto it = registry().find(std::pair<std::string, std::string>(owner, name));
    return it == registry().end() ? nullptr : it->second;
}

bool StaticOperations::hasOwner(std::string_view owner) {
    for (const auto& [key, fn] : registry())
        if (key.first == owner) return true;
    return false;
}

}  // namespace engine

// What a script's TARGET names: an object by name or path, a class's i-th live
// behaviour (CLASS:i), or the first live behaviour of a class.

#include "app/scenario_commands.h"
#include "engine/core/property_registry.h"
#include "engine/core/world.h"

namespace app::scenario {

namespace {

engine::PropertyRegistry& registry() { return engine::PropertyRegistry::global(); }

// Beyond any world a script could build; a larger index is a typo.
constexpr long long kMaxClassIndex = 100'000'000;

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

}  // namespace

bool classMayExist(std::string_view name) { return registry().findClass(name) != nullptr; }

// A component is of a class when it is registered as that class or one
// derived from it, or, unregistered, when that is its own class name.
bool isOfClass(const engine::Component& c, std::string_view className) {
    if (c.typeName() == className) return true;
    const engine::ClassInfo* cls = registry().classOf(c);
    return cls && registry().derivesFrom(*cls, className);
}

std::string classNameOf(const engine::Component& c) {
    std::string name = registry().nameOf(typeid(c));
    return name.empty() ? c.typeName() : name;
}

engine::GameObject* findObject(engine::World& world, const std::string& name, bool includeInactive) {
    if (auto* o = world.find(name, false)) return o;
    return includeInactive ? world.find(name, true) : nullptr;
}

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

std::optional<std::string> parseTargetAt(const CommandRow& row, const std::string& rest, Command& c,
                                         std::size_t coordinates) {
    std::string_view t = rest;
    std::string target, error;
    bool quoted = false;
    if (!takeWord(t, target, quoted, error)) return error;
    auto numbers = split(t, coordinates + 2);
    if (target.empty() || numbers.size() != coordinates + 1) return usage(row);
    for (std::size_t i = 0; i < coordinates; ++i)
        if (!parseDouble(numbers[i], c.point[i])) return "'" + numbers[i] + "' is not a number";
    if (!parseDouble(numbers[coordinates], c.number) || c.number < 0)
        return "'" + numbers[coordinates] + "' is not a tolerance (a number from 0)";
    if (!parseTarget(c, target, quoted, error)) return error;
    c.args = {target};
    c.args.insert(c.args.end(), numbers.begin(), numbers.end());
    return std::nullopt;
}

engine::GameObject* Resolved::objectOf() const { return component ? &component->gameObject() : object; }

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

}  // namespace app::scenario

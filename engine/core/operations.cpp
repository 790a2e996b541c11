/*
 * Keeps one process-wide table of static functions by owner and name, and calls them with text
 * arguments. addFn fills the table, find returns a copy of an entry or an empty Fn, and the call
 * operators translate between the optional-argument form and the list form. Failures come back as
 * false with a text in error.
 */
#include "engine/core/operations.h"

#include <map>

namespace engine {

namespace detail {

std::string countError(std::size_t wanted, std::size_t given) {
    // The one-parameter texts predate operations of several parameters.
    if (wanted == 0) return "takes no argument";
    if (wanted == 1 && given == 0) return "needs an argument";
    if (wanted == 1) return "takes one argument, got " + std::to_string(given);
    return (given < wanted ? "needs " : "takes ") + std::to_string(wanted) + " arguments, got " +
           std::to_string(given);
}

}  // namespace detail

namespace {
std::map<std::pair<std::string, std::string>, StaticOperations::Fn, std::less<>>& registry() {
    // Built on first use, so a registration made during static initialisation of another file
    // finds the table ready.
    static std::map<std::pair<std::string, std::string>, StaticOperations::Fn, std::less<>> r;
    return r;
}
}  // namespace

bool StaticOperations::Fn::operator()(std::optional<std::string_view> arg, std::string& error) const {
    if (m_single) return m_single(arg, error);
    std::string_view one[1];
    if (arg) one[0] = *arg;
    // No argument becomes an empty span, so an empty text still counts as one argument.
    return (*this)(std::span<const std::string_view>(one, arg ? 1 : 0), error);
}

bool StaticOperations::Fn::operator()(std::span<const std::string_view> args, std::string& error) const {
    if (m_single) {
        if (args.size() > 1) {
            error = detail::countError(1, args.size());
            return false;
        }
        return m_single(args.empty() ? std::nullopt : std::optional<std::string_view>(args[0]), error);
    }
    // An empty Fn, such as find returns for an unknown name, ends here.
    if (!m_invoke) {
        error = "is not registered";
        return false;
    }
    return m_invoke(args, error);
}

void StaticOperations::addFn(std::string_view owner, std::string_view name, Fn fn) {
    // Registering the same owner and name again replaces the earlier entry.
    registry()[{std::string(owner), std::string(name)}] = fn;
}

StaticOperations::Fn StaticOperations::find(std::string_view owner, std::string_view name) {
    auto it = registry().find(std::pair<std::string, std::string>(owner, name));
    return it == registry().end() ? Fn() : it->second;
}

bool StaticOperations::hasOwner(std::string_view owner) {
    for (const auto& [key, fn] : registry())
        if (key.first == owner) return true;
    return false;
}

}  // namespace engine

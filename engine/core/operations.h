#pragma once
// Operations by name. A behaviour class lists the operations that timers,
// buttons and the scenario driver may call by name. Each entry converts the
// optional text argument to the method's parameter type (int, float, bool or
// text); a bad argument is reported, never thrown.
//
//   std::span<const engine::Operation> operations() const override {
//       static const engine::Operation ops[] = {
//           engine::op<&RatePage::StarClick>("StarClick"),
//           engine::op<&Loading_kv::showLoading>("showLoading"),  // static ones too
//       };
//       return ops;
//   }

#include <charconv>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace engine {

class Behaviour;

struct Operation {
    using Fn = bool (*)(Behaviour& self, std::optional<std::string_view> arg, std::string& error);
    std::string_view name;
    Fn call;
};

namespace detail {

template <class T>
bool parseArg(std::optional<std::string_view> arg, T& out, std::string& error) {
    if (!arg) {
        error = "needs an argument";
        return false;
    }
    std::string_view text = *arg;
    if constexpr (std::is_same_v<T, bool>) {
        if (text == "true" || text == "1") out = true;
        else if (text == "false" || text == "0") out = false;
        else {
            error = "expects true or false, got '" + std::string(text) + "'";
            return false;
        }
        return true;
    } else if constexpr (std::is_integral_v<T> || std::is_floating_point_v<T>) {
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
        if (ec != std::errc() || end != text.data() + text.size()) {
            error = std::string("expects a number, got '") + std::string(text) + "'";
            return false;
        }
        return true;
    } else {
        out = T(text);
        return true;
    }
}

template <class Arg>
using Plain = std::remove_cvref_t<Arg>;

template <auto Method, class Traits>
struct Invoker;

template <auto Method, class C, class R>
struct Invoker<Method, R (C::*)()> {
    static bool call(Behaviour& self, std::optional<std::string_view> arg, std::string& error) {
        if (arg) {
            error = "takes no argument";
            return false;
        }
        (static_cast<C&>(self).*Method)();
        return true;
    }
};

template <auto Method, class C, class R, class A>
struct Invoker<Method, R (C::*)(A)> {
    static bool call(Behaviour& self, std::optional<std::string_view> arg, std::string& error) {
        Plain<A> value{};
        if (!parseArg(arg, value, error)) return false;
        (static_cast<C&>(self).*Method)(value);
        return true;
    }
};

template <auto Method, class R>
struct Invoker<Method, R (*)()> {
    static bool callStatic(std::optional<std::string_view> arg, std::string& error) {
        if (arg) {
            error = "takes no argument";
            return false;
        }
        Method();
        return true;
    }
    static bool call(Behaviour&, std::optional<std::string_view> arg, std::string& error) {
        return callStatic(arg, error);
    }
};

template <auto Method, class R, class A>
struct Invoker<Method, R (*)(A)> {
    static bool callStatic(std::optional<std::string_view> arg, std::string& error) {
        Plain<A> value{};
        if (!parseArg(arg, value, error)) return false;
        Method(value);
        return true;
    }
    static bool call(Behaviour&, std::optional<std::string_view> arg, std::string& error) {
        return callStatic(arg, error);
    }
};

}  // namespace detail

/// An operation entry for a member or static function of zero or one parameter.
template <auto Method>
constexpr Operation op(std::string_view name) {
    return {name, &detail::Invoker<Method, decltype(Method)>::call};
}

/// Operations of static classes (no object), callable by the scenario driver as
/// `call <owner> <name> [arg]`. Register once at start-up, e.g.
/// `engine::StaticOperations::add<&kvtools::ShowToast>("kvtools", "ShowToast")`.
class StaticOperations {
public:
    using Fn = bool (*)(std::optional<std::string_view> arg, std::string& error);

    template <auto Function>
    static void add(std::string_view owner, std::string_view name) {
        addFn(owner, name, &detail::Invoker<Function, decltype(Function)>::callStatic);
    }
    static void addFn(std::string_view owner, std::string_view name, Fn fn);
    /// nullptr when nothing of that owner and name is registered.
    static Fn find(std::string_view owner, std::string_view name);
    static bool hasOwner(std::string_view owner);
};

}  // namespace engine

#pragma once
// Operations by name. A behaviour class lists the operations that timers,
// buttons and the scenario driver may call by name. Each entry converts the
// text arguments to the method's parameter types (int, float, bool or text),
// one text per parameter; a bad argument is reported, never thrown.
//
//   std::span<const engine::Operation> operations() const override {
//       static const engine::Operation ops[] = {
//           engine::op<&RatePage::StarClick>("StarClick"),
//           engine::op<&Loading_kv::showLoading>("showLoading"),  // static ones too
//           engine::op<&Hud::showScore>("showScore"),            // (int score, bool best)
//       };
//       return ops;
//   }
//
// Error texts a caller may rely on: "takes no argument", "needs an argument",
// "expects a number, got 'x'", "expects true or false, got 'x'" for operations
// of at most one parameter; with several, "needs 2 arguments, got 1", "takes 2
// arguments, got 3" and "argument 2 expects a number, got 'x'".

#include <charconv>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

namespace engine {

class Behaviour;

struct Operation {
    /// Converts one text per parameter and calls; false with `error` set when
    /// the count or a text does not fit.
    using Invoke = bool (*)(Behaviour& self, std::span<const std::string_view> args, std::string& error);
    std::string_view name;
    Invoke invoke;
    int arity;  ///< number of parameters

    /// Zero or one argument, as timers and buttons call.
    bool call(Behaviour& self, std::optional<std::string_view> arg, std::string& error) const {
        std::string_view one[1];
        if (arg) one[0] = *arg;
        return invoke(self, std::span<const std::string_view>(one, arg ? 1 : 0), error);
    }
};

namespace detail {

template <class T>
bool parseArg(std::string_view text, T& out, std::string& error) {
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

std::string countError(std::size_t wanted, std::size_t given);

template <class Arg>
using Plain = std::remove_cvref_t<Arg>;

// Converts `args` to the parameter types and hands them to `run`.
template <class... A, class Run>
bool convertAndRun(std::span<const std::string_view> args, std::string& error, Run&& run) {
    constexpr std::size_t n = sizeof...(A);
    if (args.size() != n) {
        error = countError(n, args.size());
        return false;
    }
    std::tuple<Plain<A>...> values{};
    bool ok = [&]<std::size_t... I>(std::index_sequence<I...>) {
        [[maybe_unused]] auto one = [&](auto index, auto& value) {
            if (parseArg(args[index], value, error)) return true;
            if constexpr (n > 1) error = "argument " + std::to_string(index + 1) + " " + error;
            return false;
        };
        return (one(I, std::get<I>(values)) && ...);
    }(std::index_sequence_for<A...>{});
    if (!ok) return false;
    std::apply(run, values);
    return true;
}

template <auto Method, class Traits>
struct Invoker;

template <auto Method, class C, class R, class... A>
struct Invoker<Method, R (C::*)(A...)> {
    static constexpr int arity = sizeof...(A);
    static bool call(Behaviour& self, std::span<const std::string_view> args, std::string& error) {
        return convertAndRun<A...>(args, error, [&](auto&... v) { (static_cast<C&>(self).*Method)(v...); });
    }
};

template <auto Method, class C, class R, class... A>
struct Invoker<Method, R (C::*)(A...) const> {
    static constexpr int arity = sizeof...(A);
    static bool call(Behaviour& self, std::span<const std::string_view> args, std::string& error) {
        return convertAndRun<A...>(args, error, [&](auto&... v) { (static_cast<const C&>(self).*Method)(v...); });
    }
};

template <auto Method, class R, class... A>
struct Invoker<Method, R (*)(A...)> {
    static constexpr int arity = sizeof...(A);
    static bool callStatic(std::span<const std::string_view> args, std::string& error) {
        return convertAndRun<A...>(args, error, [](auto&... v) { Method(v...); });
    }
    static bool call(Behaviour&, std::span<const std::string_view> args, std::string& error) {
        return callStatic(args, error);
    }
};

}  // namespace detail

/// An operation entry for a member or static function of any number of int,
/// float, bool or text parameters.
template <auto Method>
constexpr Operation op(std::string_view name) {
    using I = detail::Invoker<Method, decltype(Method)>;
    return {name, &I::call, I::arity};
}

/// Operations of static classes (no object), callable by the scenario driver as
/// `call <owner> <name> [args…]`. Register once at start-up, e.g.
/// `engine::StaticOperations::add<&kvtools::ShowToast>("kvtools", "ShowToast")`.
class StaticOperations {
public:
    using Invoke = bool (*)(std::span<const std::string_view> args, std::string& error);
    using Single = bool (*)(std::optional<std::string_view> arg, std::string& error);

    /// A registered operation, or nothing (false, equal to nullptr).
    class Fn {
    public:
        Fn() = default;
        Fn(std::nullptr_t) {}
        Fn(Invoke invoke, int arity) : m_invoke(invoke), m_arity(arity) {}
        /// A function of zero or one argument; its arity reads 1.
        Fn(Single single) : m_single(single), m_arity(1) {}

        explicit operator bool() const { return m_invoke || m_single; }
        friend bool operator==(const Fn& f, std::nullptr_t) { return !f; }
        int arity() const { return m_arity; }

        /// Zero or one argument.
        bool operator()(std::optional<std::string_view> arg, std::string& error) const;
        /// One text per parameter.
        bool operator()(std::span<const std::string_view> args, std::string& error) const;

    private:
        Invoke m_invoke = nullptr;
        Single m_single = nullptr;
        int m_arity = 0;
    };

    template <auto Function>
    static void add(std::string_view owner, std::string_view name) {
        using I = detail::Invoker<Function, decltype(Function)>;
        addFn(owner, name, Fn(&I::callStatic, I::arity));
    }
    static void addFn(std::string_view owner, std::string_view name, Fn fn);
    /// Empty when nothing of that owner and name is registered.
    static Fn find(std::string_view owner, std::string_view name);
    static bool hasOwner(std::string_view owner);
};

}  // namespace engine

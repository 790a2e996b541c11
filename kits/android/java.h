#pragma once
// Typed handles over the current bridge: what game code (kvtools) writes.
//
//   JavaClass toast = JavaClass::forName("android.widget.Toast");
//   DisposeOnExit guard(toast);
//   JavaObject t = toast.callStatic<JavaObject>("makeText", activity, message, 1);
//
// A handle is a plain value naming one bridge reference. Copies name the same
// reference; whoever took it disposes it once (dispose() empties that copy only).
// Handles kept for the whole process (kvtools' cached class and activity) are
// simply never disposed.

#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "kits/android/bridge.h"

namespace kits::android {

/// The Android activity class through which our engine runs on a device; its
/// static "currentActivity" holds the host activity.
inline constexpr std::string_view kPlayerActivityClass = "com.vantoro.engine.PlayerActivity";

class JavaObject;

namespace detail {
template <class T>
inline constexpr bool kAlwaysFalse = false;

template <class T>
Value box(const T& value);

/// Turns a result into R. A mismatch releases any reference it held and throws
/// BridgeError naming `what`.
template <class R>
R unbox(Value value, std::string_view what);

[[noreturn]] void throwMismatch(const Value& value, std::string_view what, std::string_view expected);
[[noreturn]] void throwNullTarget(std::string_view what);
}  // namespace detail

/// A class handle. Empty by default.
class JavaClass {
public:
    JavaClass() = default;
    explicit JavaClass(JavaRef ref) : m_ref(ref) {}

    /// A new reference to the class of that full name. Throws BridgeError.
    static JavaClass forName(std::string_view fullName) { return JavaClass(currentBridge().findClass(fullName)); }

    JavaRef ref() const { return m_ref; }
    bool empty() const { return !m_ref; }
    explicit operator bool() const { return static_cast<bool>(m_ref); }

    /// Reads a static field as R (bool, int, long long, float, double,
    /// std::string, JavaObject or JavaClass; an object field may read null).
    template <class R>
    R getStatic(std::string_view field) const {
        if (!m_ref) detail::throwNullTarget(field);
        return detail::unbox<R>(currentBridge().getStatic(m_ref, field), field);
    }

    /// Calls a static method with boxed arguments; R as for getStatic, or void.
    template <class R = void, class... Args>
    R callStatic(std::string_view method, const Args&... args) const {
        if (!m_ref) detail::throwNullTarget(method);
        const Value boxed[] = {Value(nullptr), detail::box(args)...};
        return detail::unbox<R>(currentBridge().callStatic(m_ref, method, std::span(boxed).subspan(1)), method);
    }

    /// Releases the reference and empties this handle. Safe on an empty handle.
    void dispose() noexcept {
        currentBridge().release(std::exchange(m_ref, JavaRef{}));
    }

    friend bool operator==(const JavaClass&, const JavaClass&) = default;

private:
    JavaRef m_ref;
};

/// An object handle. Empty (Java null) by default.
class JavaObject {
public:
    JavaObject() = default;
    explicit JavaObject(JavaRef ref) : m_ref(ref) {}

    JavaRef ref() const { return m_ref; }
    bool empty() const { return !m_ref; }
    explicit operator bool() const { return static_cast<bool>(m_ref); }

    /// Calls an instance method. On an empty handle it throws JavaException
    /// "java.lang.NullPointerException" without reaching the bridge, as Java would.
    template <class R = void, class... Args>
    R call(std::string_view method, const Args&... args) const {
        if (!m_ref) detail::throwNullTarget(method);
        const Value boxed[] = {Value(nullptr), detail::box(args)...};
        return detail::unbox<R>(currentBridge().call(m_ref, method, std::span(boxed).subspan(1)), method);
    }

    void dispose() noexcept { currentBridge().release(std::exchange(m_ref, JavaRef{})); }

    friend bool operator==(const JavaObject&, const JavaObject&) = default;

private:
    JavaRef m_ref;
};

/// Disposes a handle when the scope ends, however it ends.
template <class Handle>
class [[nodiscard]] DisposeOnExit {
public:
    explicit DisposeOnExit(Handle& handle) : m_handle(handle) {}
    ~DisposeOnExit() { m_handle.dispose(); }
    DisposeOnExit(const DisposeOnExit&) = delete;
    DisposeOnExit& operator=(const DisposeOnExit&) = delete;

private:
    Handle& m_handle;
};

/// A java.lang.Runnable that calls `callback`; the caller disposes it.
inline JavaObject newRunnable(std::function<void()> callback) {
    return JavaObject(currentBridge().newRunnable(std::move(callback)));
}

/// Posts `work` to the UI thread through the activity's "runOnUiThread". The
/// work runs later, on that thread, and must only use what it captured.
void runOnUiThread(const JavaObject& activity, std::function<void()> work);

namespace detail {

template <class T>
Value box(const T& value) {
    using U = std::decay_t<T>;
    if constexpr (std::is_same_v<U, bool>) return value;
    else if constexpr (std::is_same_v<U, int>) return value;
    else if constexpr (std::is_same_v<U, long> || std::is_same_v<U, long long>) return static_cast<long long>(value);
    else if constexpr (std::is_same_v<U, float> || std::is_same_v<U, double>) return value;
    else if constexpr (std::is_same_v<U, std::nullptr_t>) return nullptr;
    else if constexpr (std::is_same_v<U, JavaClass> || std::is_same_v<U, JavaObject>) return value.ref();
    else if constexpr (std::is_same_v<U, JavaRef>) return value;
    else if constexpr (std::is_convertible_v<const T&, std::string_view>)
        return std::string(std::string_view(value));
    else static_assert(kAlwaysFalse<T>, "no Java boxing for this type");
}

template <class R>
R unbox(Value value, std::string_view what) {
    if constexpr (std::is_void_v<R>) {
        // A void call that hands back an object still gave us a reference.
        if (auto* ref = std::get_if<JavaRef>(&value)) currentBridge().release(*ref);
    } else if constexpr (std::is_same_v<R, JavaObject> || std::is_same_v<R, JavaClass>) {
        if (std::holds_alternative<std::nullptr_t>(value)) return R();
        if (auto* ref = std::get_if<JavaRef>(&value)) return R(*ref);
        throwMismatch(value, what, "an object");
    } else if constexpr (std::is_same_v<R, long long>) {
        if (auto* l = std::get_if<long long>(&value)) return *l;
        if (auto* i = std::get_if<int>(&value)) return *i;
        throwMismatch(value, what, "a long");
    } else if constexpr (std::is_same_v<R, double>) {
        if (auto* d = std::get_if<double>(&value)) return *d;
        if (auto* f = std::get_if<float>(&value)) return *f;
        throwMismatch(value, what, "a double");
    } else if constexpr (std::is_same_v<R, bool> || std::is_same_v<R, int> || std::is_same_v<R, float> ||
                         std::is_same_v<R, std::string>) {
        if (auto* v = std::get_if<R>(&value)) return std::move(*v);
        constexpr std::string_view expected = std::is_same_v<R, bool>  ? "a boolean"
                                              : std::is_same_v<R, int> ? "an int"
                                              : std::is_same_v<R, float> ? "a float"
                                                                         : "a string";
        throwMismatch(value, what, expected);
    } else {
        static_assert(kAlwaysFalse<R>, "no Java unboxing for this type");
    }
}

}  // namespace detail

}  // namespace kits::android

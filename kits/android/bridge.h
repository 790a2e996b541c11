#pragma once
// The bridge to Android classes, as the game sees it: name a class by its full
// name, read a static field, call static and instance methods with boxed
// arguments, wrap a callback as a java.lang.Runnable, and release references.
//
// Backends implement `Bridge`: the desktop one (no Android, every call fails
// cleanly), the recording one (tests and `--platform android` runs), and later
// a JNI one for real devices. Game code talks to `currentBridge()` through the
// typed handles of kits/android/java.h and never names a backend.
//
// References are JNI-like: every call that hands out a class or object gives a
// new reference, even to an object seen before, and each one is released once
// by whoever received it.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>

namespace kits::android {

/// A reference to a Java class or object, owned by the bridge that made it. Zero is null.
struct JavaRef {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    friend bool operator==(JavaRef, JavaRef) = default;
};

/// A boxed argument or result: Java null, boolean, int, long, float, double,
/// String (UTF-8 here) or a class or object reference.
using Value = std::variant<std::nullptr_t, bool, int, long long, float, double, std::string, JavaRef>;

/// Every failure of a bridge call derives from this.
class BridgeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The Java side threw. `javaClass()` is the exception's class ("java.lang.SecurityException").
class JavaException : public BridgeError {
public:
    JavaException(std::string javaClass, std::string message);
    const std::string& javaClass() const { return m_javaClass; }
    const std::string& javaMessage() const { return m_javaMessage; }

private:
    std::string m_javaClass;
    std::string m_javaMessage;
};

/// There is no Android behind this bridge (the desktop backend).
class BridgeUnavailable : public BridgeError {
public:
    using BridgeError::BridgeError;
};

/// What a backend offers. Called on the main thread, and from runnables on the
/// platform's UI thread. Every operation except `release` may throw BridgeError.
class Bridge {
public:
    virtual ~Bridge() = default;

    /// A new reference to the class of that full name ("android.widget.Toast").
    /// An unknown class throws JavaException "java.lang.ClassNotFoundException".
    virtual JavaRef findClass(std::string_view fullName) = 0;
    /// The static field's value; an object comes back as a new reference.
    virtual Value getStatic(JavaRef cls, std::string_view field) = 0;
    virtual Value callStatic(JavaRef cls, std::string_view method, std::span<const Value> args) = 0;
    virtual Value call(JavaRef object, std::string_view method, std::span<const Value> args) = 0;
    /// A new reference to a java.lang.Runnable whose run() calls `callback`
    /// on whichever thread runs it.
    virtual JavaRef newRunnable(std::function<void()> callback) = 0;
    /// Drops one reference. Null is ignored; never throws.
    virtual void release(JavaRef ref) noexcept = 0;
    /// Runs the work posted to the UI thread, for backends that keep that queue
    /// themselves (the recording one). Returns how many items ran.
    virtual int pumpUiThread() { return 0; }
};

/// The bridge game code uses. Until a host installs one it is the desktop bridge.
Bridge& currentBridge();

/// Makes `bridge` the current one and returns it. The previous one is destroyed,
/// so references it made are dead from now on.
Bridge& installBridge(std::unique_ptr<Bridge> bridge);
template <class B>
B& installBridge(std::unique_ptr<B> bridge) {
    B& installed = *bridge;
    installBridge(std::unique_ptr<Bridge>(std::move(bridge)));
    return installed;
}

/// Puts the desktop bridge back. engine::Statics::resetAll() does the same, so
/// a test that installed a bridge must not use it after the reset.
void resetBridge();

/// Runs the current bridge's queued UI-thread work (the frame loop calls it once a frame).
int pumpUiThread();

/// Text of a value for journals and error messages: null, true, 12, 12L, 1.5f,
/// 1.5, "text" (quoted, escaped), #7 for a reference.
std::string describe(const Value& value);

}  // namespace kits::android

/*
 * Keeps the process-wide current bridge in one function-local pointer and turns bridge values into
 * text. Installing or resetting replaces that pointer, destroying the bridge it held, while
 * currentBridge() and pumpUiThread() go through whatever it holds at that moment. A reference
 * obtained from currentBridge() therefore lasts only until the next install or reset.
 */
#include "kits/android/bridge.h"

#include <charconv>

#include "engine/core/statics.h"
#include "kits/android/desktop_bridge.h"

namespace kits::android {

// The base class is built first, so its what() text, such as "java.lang.SecurityException:
// denied", is composed before the two strings are moved into the members.
JavaException::JavaException(std::string javaClass, std::string message)
    : BridgeError(javaClass + ": " + message), m_javaClass(std::move(javaClass)), m_javaMessage(std::move(message)) {}

namespace {
std::unique_ptr<Bridge>& current() {
    static std::unique_ptr<Bridge> bridge = [] {
        // Tests start each case as a fresh process: the desktop bridge comes back.
        engine::Statics::add([] { resetBridge(); });
        return std::unique_ptr<Bridge>(std::make_unique<DesktopBridge>());
    }();
    return bridge;
}

template <class T>
std::string shortest(T v) {
    char buffer[64];
    // Without a precision argument to_chars writes the shortest digits that read back as the same
    // value, so 1.5 gives "1.5" and 1.0 gives "1". It adds no terminator, hence the explicit end.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
    return std::string(buffer, result.ptr);
}

std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            default: out += c;
        }
    }
    return out + '"';
}
}  // namespace

Bridge& currentBridge() { return *current(); }

Bridge& installBridge(std::unique_ptr<Bridge> bridge) {
    // Null falls back to the desktop bridge, because currentBridge() dereferences the pointer
    // unchecked.
    if (!bridge) bridge = std::make_unique<DesktopBridge>();
    current() = std::move(bridge);
    return *current();
}

void resetBridge() { current() = std::make_unique<DesktopBridge>(); }

int pumpUiThread() { return currentBridge().pumpUiThread(); }

std::string describe(const Value& value) {
    struct Visitor {
        std::string operator()(std::nullptr_t) const { return "null"; }
        std::string operator()(bool b) const { return b ? "true" : "false"; }
        std::string operator()(int i) const { return std::to_string(i); }
        std::string operator()(long long l) const { return std::to_string(l) + "L"; }
        std::string operator()(float f) const { return shortest(f) + "f"; }
        std::string operator()(double d) const { return shortest(d); }
        std::string operator()(const std::string& s) const { return quoted(s); }
        std::string operator()(JavaRef r) const { return "#" + std::to_string(r.id); }
    };
    return std::visit(Visitor{}, value);
}

}  // namespace kits::android

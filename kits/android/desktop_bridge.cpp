/*
 * Implements a bridge with nothing behind it: each operation here passes its name, plus the class
 * or member asked for, to one helper that throws BridgeUnavailable.
 */
#include "kits/android/desktop_bridge.h"

#include <string>

namespace kits::android {

namespace {
// Being noreturn lets the callers below end without a return statement despite their result types.
[[noreturn]] void unavailable(std::string_view what) {
    throw BridgeUnavailable("Android bridge: not running on Android (" + std::string(what) + ")");
}
}  // namespace

JavaRef DesktopBridge::findClass(std::string_view fullName) { unavailable("findClass " + std::string(fullName)); }

Value DesktopBridge::getStatic(JavaRef, std::string_view field) { unavailable("getStatic " + std::string(field)); }

Value DesktopBridge::callStatic(JavaRef, std::string_view method, std::span<const Value>) {
    unavailable("callStatic " + std::string(method));
}

Value DesktopBridge::call(JavaRef, std::string_view method, std::span<const Value>) {
    unavailable("call " + std::string(method));
}

JavaRef DesktopBridge::newRunnable(std::function<void()>) { unavailable("newRunnable"); }

}  // namespace kits::android

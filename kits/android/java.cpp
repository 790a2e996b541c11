#include "kits/android/java.h"

namespace kits::android {

namespace detail {

void throwMismatch(const Value& value, std::string_view what, std::string_view expected) {
    // The reference would leak otherwise: nobody else will ever see it.
    if (auto* ref = std::get_if<JavaRef>(&value)) currentBridge().release(*ref);
    throw BridgeError("Android bridge: " + std::string(what) + " gave " + describe(value) + ", expected " +
                      std::string(expected));
}

void throwNullTarget(std::string_view what) {
    throw JavaException("java.lang.NullPointerException", std::string(what) + " on a null reference");
}

}  // namespace detail

void runOnUiThread(const JavaObject& activity, std::function<void()> work) {
    JavaObject runnable = newRunnable(std::move(work));
    // The platform keeps its own reference to the runnable until it has run.
    DisposeOnExit guard(runnable);
    activity.call("runOnUiThread", runnable);
}

}  // namespace kits::android

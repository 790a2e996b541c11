/*
 * Shows toasts, shares text through a Java plugin, and tests for or launches other apps over the
 * Java bridge. Two lifetimes of Java references meet here. AJC and Context fill process-wide slots
 * that Share2020 borrows, while the toast, isInstalled and Installed take fresh references and
 * dispose of them on every path. A toast swallows bridge failures after logging them; the sharing
 * and launching calls pass them on.
 */
#include "platform/kvtools.h"

#include "engine/audio/sound.h"
#include "engine/device/application.h"
#include "engine/core/log.h"
#include "engine/core/operations.h"

using kits::android::DisposeOnExit;
using kits::android::JavaClass;
using kits::android::JavaObject;

namespace {
constexpr std::string_view kPluginClass = "com.tzr.kvplugins.kvtools";
constexpr std::string_view kActivityField = "currentActivity";
// The value of Android's Toast.LENGTH_LONG.
constexpr int kToastLengthLong = 1;
// Used both for the launcher query and for the store page, so the two stay on the same app.
constexpr std::string_view kLauncherTarget = "myBundleId";

// The host activity as a new reference (null when the player has none). The
// class handle is only needed for the read and goes also when the read fails.
JavaObject readHostActivity() {
    JavaClass player = JavaClass::forName(kits::android::kPlayerActivityClass);
    DisposeOnExit guard(player);
    return player.getStatic<JavaObject>(kActivityField);
}
}  // namespace

void kvtools::ShowToast(const std::string& message) {
    // Comes before the platform test, so the sound plays even where the toast is only logged.
    engine::sound::flat("toast", 0.8f);
    if (engine::Application::platform() == engine::RuntimePlatform::Android)
        _ShowAndroidToastMessage(message);
    else
        engine::Log::error("Toast=" + engine::printable(message));
}

void kvtools::_ShowAndroidToastMessage(const std::string& message) {
    try {
        JavaObject activity = readHostActivity();
        if (!activity) return;
        // Declared outside the inner try so that its handler can still reach the handle.
        JavaClass toastClass;
        try {
            toastClass = JavaClass::forName("android.widget.Toast");
            // The posted work owns the activity and class references from here on:
            // it is the last one to use them.
            kits::android::runOnUiThread(activity, [activity, message, toastClass]() mutable {
                // Guards run in reverse order of declaration, so the toast goes first, then the
                // activity, then the class, also when makeText or show throws.
                DisposeOnExit releaseClass(toastClass);
                DisposeOnExit releaseActivity(activity);
                JavaObject toast = toastClass.callStatic<JavaObject>("makeText", activity, message, kToastLengthLong);
                DisposeOnExit releaseToast(toast);
                toast.call("show");
            });
        } catch (...) {
            // Reached when the class lookup or the posting throws, so no posted work will release
            // these two. The rethrow leaves the logging to the outer handler.
            toastClass.dispose();
            activity.dispose();
            throw;
        }
    } catch (const kits::android::BridgeError& e) {
        engine::Log::error(std::string("Toast failed: ") + e.what());
    }
}

const JavaClass& kvtools::AJC() {
    // The slot is assigned only after forName returns, so a failed lookup leaves it empty and the
    // next call tries again.
    if (!m_ajc->ref()) m_ajc = JavaClass::forName(kPluginClass);
    return m_ajc;
}

const JavaObject& kvtools::Context() {
    if (!m_context->ref()) m_context = readHostActivity();
    return m_context;
}

void kvtools::Share2020(const std::string& message, const std::string& tittle) {
    // Both handles are borrowed from the shared slots, so nothing is disposed of here. The class
    // is looked up first, so its failure surfaces before the activity is read.
    const JavaClass& plugin = AJC();
    const JavaObject& activity = Context();
    plugin.callStatic("Share", activity, message, tittle);
}

bool kvtools::isInstalled(const std::string& bundleId) {
    JavaObject activity = readHostActivity();
    DisposeOnExit releaseActivity(activity);
    JavaObject packageManager = activity.call<JavaObject>("getPackageManager");
    DisposeOnExit releaseManager(packageManager);
    // Outlives the try so the result can be tested after it. When the query throws, the handle is
    // still empty and needs no guard; the two guards above still run.
    JavaObject intent;
    try {
        intent = packageManager.call<JavaObject>("getLaunchIntentForPackage", bundleId);
    } catch (const kits::android::BridgeError&) {
        return false;
    }
    DisposeOnExit releaseIntent(intent);
    return static_cast<bool>(intent);
}

void kvtools::Installed() {
    JavaClass player;
    JavaObject activity, packageManager, intent;
    // Declared in reverse so that they go in the order they were taken: class,
    // activity, package manager, intent — whether or not a step fails.
    DisposeOnExit releaseIntent(intent);
    DisposeOnExit releaseManager(packageManager);
    DisposeOnExit releaseActivity(activity);
    DisposeOnExit releasePlayer(player);

    player = JavaClass::forName(kits::android::kPlayerActivityClass);
    activity = player.getStatic<JavaObject>(kActivityField);
    packageManager = activity.call<JavaObject>("getPackageManager");
    intent = packageManager.call<JavaObject>("getLaunchIntentForPackage", kLauncherTarget);
    // Android answers a null intent for a package without a launcher entry; a query that throws
    // skips both branches and reaches the caller.
    if (intent)
        activity.call("startActivity", intent);
    else
        engine::Application::openURL("market://details?id=" + std::string(kLauncherTarget));
}

void kvtools::registerOperations() { engine::StaticOperations::add<&kvtools::ShowToast>("kvtools", "ShowToast"); }

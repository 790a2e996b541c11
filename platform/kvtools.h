#pragma once
// kvtools: the game's own contact with Android beyond what the engine offers —
// toasts, the companion share plugin, the installed-app test and the app
// launcher. Everything goes through kits::android's current bridge, so the same
// code runs against the desktop bridge, the recording one and a device.

#include <string>

#include "engine/core/statics.h"
#include "kits/android/java.h"

class kvtools {
public:
    /// On Android: _ShowAndroidToastMessage(message). Elsewhere: the error-level
    /// log line "Toast=" + message, and nothing is shown.
    static void ShowToast(const std::string& message);

    /// Posts a long toast of `message` to the UI thread of the host activity.
    /// No host activity: dropped silently. A bridge failure is an error line
    /// ("Toast failed: " + reason), never thrown: a toast is fire-and-forget.
    static void _ShowAndroidToastMessage(const std::string& message);

    /// Calls the plugin's static "Share"(activity, message, title). Bridge
    /// failures reach the caller.
    static void Share2020(const std::string& message, const std::string& tittle);

    /// True when `bundleId` has a launcher entry. A failing launch-intent query
    /// answers false; failures before it (no activity, no package manager) reach
    /// the caller.
    static bool isInstalled(const std::string& bundleId);

    /// Starts the app "myBundleId" when it has a launcher entry, else opens its
    /// store page "market://details?id=myBundleId". Bridge failures reach the caller.
    void Installed();

    /// The plugin class "com.tzr.kvplugins.kvtools", taken on first use and kept
    /// for the process. Callers must not dispose it.
    static const kits::android::JavaClass& AJC();

    /// The host activity, read on first use and kept for the process. A failed
    /// read reaches the caller and is tried again next time. Callers must not dispose it.
    static const kits::android::JavaObject& Context();

    /// Lets the scenario driver `call kvtools ShowToast <message>`.
    static void registerOperations();

private:
    static inline engine::Static<kits::android::JavaClass> m_ajc;
    static inline engine::Static<kits::android::JavaObject> m_context;
};

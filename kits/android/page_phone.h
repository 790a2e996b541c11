#pragma once
// The phone behind the game when it runs in a page: the simulated phone of
// kits/android/recording_bridge.h (every call journalled, toasts logged as
// "Android toast: …", which the picture shows as a toast card; no other app
// installed, so "installed" answers false and the store page opens through the
// engine's URL opening, which the page turns into a link the phone opens),
// plus the share plugin's "Share", handed to the page's share sheet.

#include <functional>
#include <string>

#include "kits/android/recording_bridge.h"

namespace kits::android {

struct PageActions {
    /// The share plugin's Share(activity, message, title): the page offers the text to share.
    std::function<void(const std::string& message, const std::string& title)> share;
};

/// Scripts `bridge` (already a SimulatedPhone) with what a page does.
void scriptPagePhone(RecordingBridge& bridge, PageActions actions);

/// Installs the page's phone as the current bridge.
SimulatedPhone installPagePhone(PageActions actions);

}  // namespace kits::android

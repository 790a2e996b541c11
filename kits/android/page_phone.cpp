/*
 * Adds the share plugin's static "Share" to a recording bridge and forwards its text to the page's
 * callback. Installation scripts the simulated phone first, then this rule.
 */
#include "kits/android/page_phone.h"

namespace kits::android {

void scriptPagePhone(RecordingBridge& bridge, PageActions actions) {
    auto share = std::make_shared<PageActions>(std::move(actions));
    bridge.onStatic("com.tzr.kvplugins.kvtools", "Share", [share](const RecordingBridge::CallContext& c) -> Value {
        // Share(activity, message, title), as the plugin takes them.
        auto text = [&](std::size_t i) {
            // A missing or non-string argument reads as empty text, so the callback still runs.
            const std::string* s = i < c.args.size() ? std::get_if<std::string>(&c.args[i]) : nullptr;
            return s ? *s : std::string();
        };
        if (share->share) share->share(text(1), text(2));
        return nullptr;
    });
}

SimulatedPhone installPagePhone(PageActions actions) {
    auto& bridge = installBridge(std::make_unique<RecordingBridge>());
    SimulatedPhone phone(bridge);
    scriptPagePhone(bridge, std::move(actions));
    return phone;
}

}  // namespace kits::android

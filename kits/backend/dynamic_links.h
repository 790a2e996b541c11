#pragma once
// Deep links. A link delivered at start-up (the setup's deepLink) reaches every
// handler registered for it, on the main thread: through the world's
// main-thread queue when a world runs, else at once.

#include <functional>
#include <string>

namespace kits::backend {

struct ReceivedDynamicLink {
    std::string url;
};

struct DynamicLinkEventArgs {
    kits::backend::ReceivedDynamicLink ReceivedDynamicLink;
};

class DynamicLinks {
public:
    using Handler = std::function<void(const void* sender, const DynamicLinkEventArgs& args)>;
    /// Registers a handler; a link already delivered reaches it too.
    static void addDynamicLinkReceived(Handler handler);
    /// The link delivered in this process; empty when none.
    static std::string deliveredLink();
};

}  // namespace kits::backend

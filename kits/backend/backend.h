#pragma once
// The mobile backend as the game sees it: one process-wide setup applied by
// the host at start-up, read by the four services (dependencies.h,
// remote_config.h, analytics.h, dynamic_links.h). Everything resets with the
// process statics (engine::Statics::resetAll), after in-flight work is joined.

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "kits/backend/dependencies.h"
#include "kits/backend/event_queue.h"
#include "kits/backend/event_upload.h"

namespace kits::backend {

struct BackendSetup {
    /// The dependency check's answer when set (deployment or `--backend unavailable:STATUS`).
    std::optional<DependencyStatus> forcedStatus{};
    /// A file path or an http(s) URL holding a JSON object of key -> string; empty: none.
    std::string remoteSource{};
    /// Values read for keys the activated set lacks.
    std::map<std::string, std::string> defaults{};
    /// Folder for the remote cache and analytics.jsonl; empty: keep both in memory only.
    std::filesystem::path dataDir{};
    /// A link delivered to the first deep-link handler.
    std::optional<std::string> deepLink{};
    double fetchTimeoutSeconds = 10;
    std::size_t fetchSizeLimit = 1 << 20;
    /// Where analytics batches go (`--analytics-url`, else the deployment's); empty: nowhere.
    std::string analyticsUrl{};
    /// The analytics queue's cap.
    QueueLimits analyticsLimits{};
    /// Batch size, flush interval, time-out and back-off of the upload; its url is `analyticsUrl`.
    UploadSettings analyticsUpload{};
    /// How batches travel; empty: this build's (libcurl, or the page's fetch).
    UploadTransport analyticsTransport{};
    /// Milliseconds since 1970 UTC for each event's wall time; empty: the system clock.
    std::function<double()> wallClockMs{};
    /// A number in [0, 1) for each back-off's jitter; empty: a random one.
    std::function<double()> jitter{};
};

class Backend {
public:
    /// Replaces the setup; services read it from now on.
    static void configure(BackendSetup setup);
    static const BackendSetup& setup();
};

}  // namespace kits::backend

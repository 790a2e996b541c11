#pragma once
// Remote configuration. A fetch reads the source named in the setup (a file
// or a URL, on a worker thread) into the fetched set; activation makes the
// fetched set the one values are read from. A successful fetch is cached in
// the data folder; a failed one falls back to that cache, so an offline start
// activates the last known values. Keys the activated set lacks read the
// setup's defaults, then empty text.

#include <map>
#include <string>
#include <string_view>

#include "kits/backend/task.h"

namespace kits::backend {

class RemoteConfig {
public:
    static constexpr std::string_view kCacheFileName = "remote_config.json";

    /// Fetches unless a cached set younger than `cacheExpirySeconds` exists.
    /// Completes faulted (with the reason, also logged as an error) when the
    /// source cannot be read or is not a JSON object of strings.
    static Task<Done> FetchAsync(double cacheExpirySeconds);
    /// Makes the fetched set active. True when it differed from the active one.
    static bool ActivateFetched();
    /// The activated value of `key` as text; empty when there is none.
    static std::string GetValue(std::string_view key);

    /// Parses a JSON object of key -> string. False with the reason otherwise.
    static bool parse(std::string_view text, std::map<std::string, std::string>& out, std::string& reason);
    static int fetchesStarted();
};

}  // namespace kits::backend

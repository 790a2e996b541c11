#pragma once
// The blocking half of a house-ad texture download, for a worker thread:
// one GET of an http(s) address with a time-out and a size limit.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace house_ad {

struct Fetched {
    bool ok = false;               ///< a body arrived with a status below 400
    long status = 0;               ///< the HTTP status; 0 when none arrived
    std::vector<unsigned char> body;
    std::string error;             ///< why not ok
};

/// Blocks for at most `timeoutSeconds`; refuses bodies over `sizeLimit`
/// bytes, schemes other than http and https, and redirects to them.
Fetched fetch(const std::string& url, double timeoutSeconds, std::size_t sizeLimit);

/// The same GET without blocking the caller: `fetch` on a worker thread, which
/// then calls `done`. In a page, which has no worker to block, it is the
/// browser's fetch and `done` runs on the page's thread between frames.
void fetchAsync(const std::string& url, double timeoutSeconds, std::size_t sizeLimit,
                std::function<void(Fetched)> done);

}  // namespace house_ad

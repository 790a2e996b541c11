/*
 * Adapts the browser's callback fetch to the house_ad download functions: the waiting form fails
 * at once with a reason, and the asynchronous form repackages the answer as a Fetched for the
 * caller's callback.
 */
#include "services/house_ad_download.h"

#include "kits/backend/fetch.h"

// In a page the download is the browser's fetch (kits/backend/fetch_web.cpp);
// nothing may block the page's only thread.
namespace house_ad {

Fetched fetch(const std::string& url, double, std::size_t) {
    Fetched out;
    out.error = "a page cannot wait for " + url + "; it downloads without blocking";
    return out;
}

void fetchAsync(const std::string& url, double timeoutSeconds, std::size_t sizeLimit,
                std::function<void(Fetched)> done) {
    kits::backend::fetchUrl(url, timeoutSeconds, sizeLimit,
                            [done = std::move(done)](bool read, std::string body, std::string reason) {
                                Fetched out;
                                out.ok = read;
                                // The browser callback passes no HTTP status, so 200 stands for a
                                // body that was read and 0 for a failure.
                                out.status = read ? 200 : 0;
                                if (read) out.body.assign(body.begin(), body.end());
                                out.error = std::move(reason);
                                done(std::move(out));
                            });
}

}  // namespace house_ad

/*
 * Turns the backend's HTTP answer into a Fetched, either on the calling thread or through a worker
 * that runs the same blocking fetch.
 */
#include "services/house_ad_download.h"

#include "kits/backend/fetch.h"
#include "kits/backend/task.h"

namespace house_ad {

Fetched fetch(const std::string& url, double timeoutSeconds, std::size_t sizeLimit) {
    kits::backend::HttpAnswer answer = kits::backend::httpGet(url, timeoutSeconds, sizeLimit);
    Fetched out;
    out.ok = answer.ok;
    out.status = answer.status;
    out.body.assign(answer.body.begin(), answer.body.end());
    out.error = std::move(answer.error);
    return out;
}

void fetchAsync(const std::string& url, double timeoutSeconds, std::size_t sizeLimit,
                std::function<void(Fetched)> done) {
    // The address is captured by copy because the caller's string may be gone before the worker
    // runs.
    kits::backend::runOnWorker([url, timeoutSeconds, sizeLimit, done = std::move(done)] {
        done(fetch(url, timeoutSeconds, sizeLimit));
    });
}

}  // namespace house_ad

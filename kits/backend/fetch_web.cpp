#include "kits/backend/fetch.h"

#include <emscripten/fetch.h>

#include <cstring>
#include <memory>

// The browser's fetch: the page has no worker to block, so the answer comes
// back through the fetch's callbacks on the page's thread. Another site's
// address answers only when that site allows this page (CORS).
namespace kits::backend {

namespace {

struct Request {
    std::string url;
    std::size_t limit;
    FetchDone done;
};

void finish(emscripten_fetch_t* fetch, bool ok) {
    std::unique_ptr<Request> request(static_cast<Request*>(fetch->userData));
    std::string body, reason;
    bool read = false;
    if (fetch->numBytes > request->limit || fetch->totalBytes > request->limit) {
        reason = "the answer of " + request->url + " is larger than " + std::to_string(request->limit) + " bytes";
    } else if (ok) {
        body.assign(fetch->data, static_cast<std::size_t>(fetch->numBytes));
        read = true;
    } else if (fetch->status >= 400) {
        reason = request->url + " answered HTTP " + std::to_string(fetch->status);
    } else {
        reason = request->url + " did not answer: " +
                 (fetch->statusText[0] ? std::string(fetch->statusText) : std::string("no answer, or not allowed by that site"));
    }
    emscripten_fetch_close(fetch);
    request->done(read, std::move(body), std::move(reason));
}

}  // namespace

void fetchUrl(const std::string& url, double timeoutSeconds, std::size_t sizeLimit, FetchDone done) {
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, "GET");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.timeoutMSecs = static_cast<unsigned long>(timeoutSeconds * 1000);
    attr.userData = new Request{url, sizeLimit, std::move(done)};
    attr.onsuccess = [](emscripten_fetch_t* fetch) { finish(fetch, true); };
    attr.onerror = [](emscripten_fetch_t* fetch) { finish(fetch, false); };
    emscripten_fetch(&attr, url.c_str());
}

}  // namespace kits::backend

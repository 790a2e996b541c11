#include <emscripten.h>

#include <map>
#include <memory>

#include "kits/backend/analytics.h"
#include "kits/backend/event_upload.h"

// The page's uploads: the browser's fetch with keepalive, so a batch sent as
// the page goes away still arrives; gzip by the browser's CompressionStream.
// The answer comes back between frames through vantoro_upload_done.
namespace kits::backend {

namespace {

std::map<int, std::function<void(UploadAnswer)>>& waiting() {
    static std::map<int, std::function<void(UploadAnswer)>> m;
    return m;
}

}  // namespace

}  // namespace kits::backend

extern "C" EMSCRIPTEN_KEEPALIVE void vantoro_upload_done(int token, int status, double retryAfter) {
    auto& waiting = kits::backend::waiting();
    auto it = waiting.find(token);
    if (it == waiting.end()) return;
    auto done = std::move(it->second);
    waiting.erase(it);
    done({status, status > 0 ? std::string() : std::string("no answer, or not allowed by that site"), retryAfter});
}

/// The page went to the background or away: the batch goes now, with keepalive.
extern "C" EMSCRIPTEN_KEEPALIVE void vantoro_analytics_flush() { kits::backend::Analytics::flush(); }

EM_JS(void, vantoro_post_batch, (int token, const char* url, const char* body, int length, int timeoutMs), {
    const target = UTF8ToString(url);
    const bytes = HEAPU8.slice(body, body + length);
    const finish = (status, retryAfter) => Module.ccall("vantoro_upload_done", null, ["number", "number", "number"],
                                                        [token, status, retryAfter]);
    const send = (payload, encoding) => {
        const headers = {"Content-Type": "application/x-ndjson"};
        if (encoding) headers["Content-Encoding"] = encoding;
        const abort = new AbortController();
        const timer = setTimeout(() => abort.abort(), timeoutMs);
        // keepalive carries at most 64 KiB: a larger batch goes as an ordinary request.
        fetch(target, {method: "POST", body: payload, headers: headers, keepalive: payload.byteLength <= 65536,
                       signal: abort.signal, credentials: "omit"})
            .then(answer => {
                clearTimeout(timer);
                const after = Number(answer.headers.get("Retry-After"));
                finish(answer.status, Number.isFinite(after) && after > 0 ? after : -1);
            })
            .catch(() => { clearTimeout(timer); finish(0, -1); });
    };
    if (typeof CompressionStream === "undefined") { send(bytes, null); return; }
    new Response(new Blob([bytes]).stream().pipeThrough(new CompressionStream("gzip"))).arrayBuffer()
        .then(zipped => send(new Uint8Array(zipped), "gzip"))
        .catch(() => send(bytes, null));
});

EM_JS(void, vantoro_watch_page_hiding, (), {
    // The page going to the background or away is a flush point.
    const flush = () => Module.ccall("vantoro_analytics_flush", null, [], []);
    document.addEventListener("visibilitychange", () => { if (document.visibilityState !== "visible") flush(); });
    window.addEventListener("pagehide", flush);
});

namespace kits::backend {

UploadTransport defaultUploadTransport() {
    static bool watching = false;
    if (!watching) {
        watching = true;
        vantoro_watch_page_hiding();
    }
    return [](UploadRequest request, std::function<void(UploadAnswer)> done) {
        static int nextToken = 0;
        int token = ++nextToken;
        waiting()[token] = std::move(done);
        vantoro_post_batch(token, request.url.c_str(), request.body.data(), static_cast<int>(request.body.size()),
                           static_cast<int>(request.timeoutSeconds * 1000));
    };
}

}  // namespace kits::backend

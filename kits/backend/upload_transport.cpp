#include <zlib.h>

#include <mutex>
#include <thread>
#include <vector>

#include "kits/backend/event_upload.h"
#include "kits/backend/fetch.h"

// The desktop's uploads: one worker thread a request (the uploader sends one
// batch at a time), libcurl's POST, gzip by zlib.
namespace kits::backend {

namespace {

bool gzip(const std::string& in, std::string& out) {
    z_stream z{};
    // 15 + 16: a gzip header and trailer around the deflate stream.
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) return false;
    out.resize(deflateBound(&z, in.size()) + 32);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    int rc = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return rc == Z_STREAM_END;
}

struct Workers {
    std::mutex mutex;
    std::vector<std::thread> threads;
    ~Workers() {
        for (auto& t : threads) t.join();  // a request in flight ends within its time-out
    }
    void start(std::function<void()> work) {
        std::lock_guard lock(mutex);
        threads.emplace_back(std::move(work));
    }
};

// What an answer's body may be: we read only the status, the rest is discarded.
constexpr std::size_t kAnswerLimit = 64 * 1024;

}  // namespace

UploadTransport defaultUploadTransport() {
    auto workers = std::make_shared<Workers>();
    return [workers](UploadRequest request, std::function<void(UploadAnswer)> done) {
        workers->start([request = std::move(request), done = std::move(done)] {
            std::string body;
            if (!gzip(request.body, body)) {
                done({0, "cannot compress the batch", -1});
                return;
            }
            HttpAnswer answer = httpPost(request.url, body,
                                         {"Content-Type: application/x-ndjson", "Content-Encoding: gzip",
                                          "Expect:"},  // no 100-continue round trip
                                         request.timeoutSeconds, kAnswerLimit);
            // A status line that arrived is the server's word, even if its body broke off.
            done({answer.status, answer.error, answer.retryAfter});
        });
    };
}

}  // namespace kits::backend

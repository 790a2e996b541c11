#pragma once
// Sends the queued analytics events to the studio's collector in batches: a
// flush at start, every 30 s and when the game goes to the background or
// closes. A batch leaves the queue only after a 2xx answer. A 4xx other than
// 408 and 429 will never succeed: the batch is dropped with an error line.
// 408, 429, 5xx and network failures are tried again after an exponential
// back-off with jitter, and never sooner than the server's Retry-After.
//
// The uploader runs on the game thread, on the clock it is given (the
// engine's unscaled clock, so a paused game still uploads); only the request
// itself is elsewhere (a worker with libcurl, the page's fetch), and its
// answer is picked up by the next tick().

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "kits/backend/event_queue.h"

namespace kits::backend {

struct UploadSettings {
    std::string url;  ///< http or https; empty: nothing is sent
    std::size_t batchEvents = 500;
    double flushSeconds = 30;
    double timeoutSeconds = 10;
    double firstBackoffSeconds = 1;
    double longestBackoffSeconds = 300;
    /// A Retry-After longer than this is taken as this: a server must not silence us for good.
    double longestRetryAfterSeconds = 3600;
};

/// One POST: `body` is the batch's JSON lines, uncompressed; the transport
/// compresses it (gzip) and sends it as application/x-ndjson.
struct UploadRequest {
    std::string url;
    std::string body;
    std::size_t events = 0;
    double timeoutSeconds = 10;
};

struct UploadAnswer {
    long status = 0;          ///< 0: no answer arrived
    std::string error;        ///< why no answer arrived, or a note about it
    double retryAfter = -1;   ///< seconds the server asked us to wait; negative: none
};

/// Starts a request; calls `done` once, on any thread, with its answer.
using UploadTransport = std::function<void(UploadRequest request, std::function<void(UploadAnswer)> done)>;

/// The transport of this build: libcurl on a worker thread (gzip by zlib), or
/// the page's fetch with keepalive (gzip by the browser's CompressionStream).
UploadTransport defaultUploadTransport();

/// `url` without its user, password and query, for log lines and `config show`:
/// an ingestion address often carries its key there.
std::string redactedUrl(std::string_view url);

class EventUploader {
public:
    /// `jitter` answers a number in [0, 1) for each back-off.
    EventUploader(EventQueue& queue, UploadSettings settings, UploadTransport transport,
                  std::function<double()> jitter);
    ~EventUploader();
    EventUploader(const EventUploader&) = delete;
    EventUploader& operator=(const EventUploader&) = delete;

    /// Picks up an answer and sends what is due at `now` (seconds).
    void tick(double now);
    /// Sends at the next tick (after any back-off still running).
    void flush() { m_flushWanted = true; }

    bool inFlight() const { return m_inFlight; }
    /// When the next try may go, after a failure; 0 when not backing off.
    double backoffUntil() const { return m_backoffUntil; }
    int failuresInARow() const { return m_failures; }
    const UploadSettings& settings() const { return m_settings; }

private:
    struct Pending {
        std::mutex mutex;
        std::optional<UploadAnswer> answer;
    };
    void send(double now);
    void settle(const UploadAnswer& answer, double now);

    EventQueue& m_queue;
    UploadSettings m_settings;
    UploadTransport m_transport;
    std::function<double()> m_jitter;
    std::shared_ptr<Pending> m_pending;  // shared with the request in flight
    QueueBatch m_batch;
    bool m_inFlight = false;
    bool m_started = false;
    bool m_flushWanted = true;  // the flush at start
    bool m_draining = false;    // a flush goes on until the queue is empty
    double m_nextFlush = 0;
    double m_backoffUntil = 0;
    int m_failures = 0;
};

}  // namespace kits::backend

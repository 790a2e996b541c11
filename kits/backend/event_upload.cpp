/*
 * Sends queued analytics events in batches, one at a time, driven by regular calls to tick(). A
 * call first settles the answer to the batch in flight, then decides whether another is due, and
 * send() peeks it and hands it to the transport. The answer may come from any thread: the callback
 * only stores it under a lock, and the next tick() acts on it. A batch stays in the queue until it
 * is accepted or refused for good; other failures put off the next try.
 */
#include "kits/backend/event_upload.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/log.h"

namespace kits::backend {

namespace {

// Status 0 stands for no HTTP answer at all. Codes outside this set and outside 2xx are final, 3xx
// included.
bool isRetryable(long status) { return status == 0 || status == 408 || status == 429 || status >= 500 || status < 200; }

std::string seconds(double s) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", s);
    return text;
}

}  // namespace

// Makes a URL fit for the log: u:p@host/in?k=1 becomes host/in plus a note that something was left
// out.
std::string redactedUrl(std::string_view url) {
    std::string_view rest = url;
    std::string scheme;
    if (auto p = rest.find("://"); p != std::string_view::npos) {
        scheme = std::string(rest.substr(0, p + 3));
        rest.remove_prefix(p + 3);
    }
    std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    std::string_view path = rest.substr(authority.size());
    bool hidden = false;
    // The last @ counts, so a password that itself contains one is cut off whole.
    if (auto at = authority.rfind('@'); at != std::string_view::npos) {
        authority.remove_prefix(at + 1);
        hidden = true;
    }
    if (auto q = path.find_first_of("?#"); q != std::string_view::npos) {
        path = path.substr(0, q);
        hidden = true;
    }
    return scheme + std::string(authority) + std::string(path) + (hidden ? " (user and query not shown)" : "");
}

// Keeps a reference to the queue, which must outlive the uploader.
EventUploader::EventUploader(EventQueue& queue, UploadSettings settings, UploadTransport transport,
                             std::function<double()> jitter)
    : m_queue(queue),
      m_settings(std::move(settings)),
      m_transport(std::move(transport)),
      m_jitter(std::move(jitter)),
      m_pending(std::make_shared<Pending>()) {}

EventUploader::~EventUploader() = default;

void EventUploader::tick(double now) {
    if (!m_started) {
        m_started = true;
        m_nextFlush = now + m_settings.flushSeconds;
    }
    if (m_inFlight) {
        std::optional<UploadAnswer> answer;
        {
            std::lock_guard lock(m_pending->mutex);
            answer.swap(m_pending->answer);
        }
        if (!answer) return;
        m_inFlight = false;
        settle(*answer, now);
    }
    // Back-off holds up wanted flushes too; m_flushWanted stays set and is honoured once the wait
    // is over.
    if (now < m_backoffUntil) return;
    const bool periodic = now >= m_nextFlush;
    if (!m_flushWanted && !m_draining && !periodic) return;
    if (periodic) m_nextFlush = now + m_settings.flushSeconds;
    m_flushWanted = false;
    // Drops count as work even when no row is left, since peek() turns them into a report.
    if (m_queue.size() == 0 && m_queue.unreportedDrops() == 0) {
        m_draining = false;
        return;
    }
    send(now);
}

void EventUploader::send(double) {
    m_batch = m_queue.peek(m_settings.batchEvents);
    if (m_batch.empty()) {
        m_draining = false;
        return;
    }
    m_inFlight = true;
    // Later ticks go on sending without waiting for the interval until the queue is empty, and a
    // retry starts as soon as its back-off ends.
    m_draining = true;
    UploadRequest request{m_settings.url, m_batch.lines, m_batch.size(), m_settings.timeoutSeconds};
    // The callback shares ownership, so an answer that arrives after the uploader is gone still
    // has somewhere to land.
    std::shared_ptr<Pending> pending = m_pending;
    m_transport(std::move(request), [pending](UploadAnswer answer) {
        std::lock_guard lock(pending->mutex);
        pending->answer = std::move(answer);
    });
}

void EventUploader::settle(const UploadAnswer& answer, double now) {
    const std::size_t count = m_batch.size();
    if (answer.status >= 200 && answer.status < 300) {
        m_queue.remove(m_batch);
        m_failures = 0;
        m_backoffUntil = 0;
    } else if (!isRetryable(answer.status)) {
        // A 4xx says the batch itself is wrong: sent again it would only be refused again.
        engine::Log::error("Analytics upload: " + redactedUrl(m_settings.url) + " refused a batch of " + std::to_string(count) +
                           " events with HTTP " + std::to_string(answer.status) + "; the batch is dropped");
        m_queue.remove(m_batch);
        m_failures = 0;
        m_backoffUntil = 0;
    } else {
        ++m_failures;
        // With a first back-off of 2 s, the third failure gives 2 * 4 = 8 s, and jitter then picks
        // between 4 and 8 s. A longer Retry-After wins, up to its own limit.
        double delay = m_settings.firstBackoffSeconds * std::pow(2.0, std::min(m_failures - 1, 30));
        delay = std::min(delay, m_settings.longestBackoffSeconds);
        // Equal jitter: never less than half the step, so clients that failed together spread out.
        double j = m_jitter ? std::clamp(m_jitter(), 0.0, 1.0) : 0.5;
        delay *= 0.5 + 0.5 * j;
        if (answer.retryAfter >= 0 && std::isfinite(answer.retryAfter))
            delay = std::max(delay, std::min(answer.retryAfter, m_settings.longestRetryAfterSeconds));
        m_backoffUntil = now + delay;
        std::string reason = answer.status > 0 ? "HTTP " + std::to_string(answer.status) : answer.error;
        engine::Log::error("Analytics upload to " + redactedUrl(m_settings.url) + " failed (" + reason + "); " +
                           std::to_string(m_queue.size()) + " events kept, next try in " + seconds(delay) + " s");
    }
    m_batch = {};
}

}  // namespace kits::backend

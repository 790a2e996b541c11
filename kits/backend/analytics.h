#pragma once
// Analytics: events and user properties, appended as JSON lines to
// analytics.jsonl in the data folder and kept in an in-memory journal. Each
// event is also committed to the durable queue (event_queue.h) before LogEvent
// returns, and the queue goes to the analytics URL in batches
// (event_upload.h) when one is set.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kits::backend {

class EventQueue;
class EventUploader;

struct Parameter {
    std::string name;
    std::variant<std::int64_t, double, std::string> value;
    /// The value as text (integers in plain decimal).
    std::string text() const;
};

struct AnalyticsEvent {
    double time;  ///< engine log clock when sent
    std::string name;
    std::vector<Parameter> parameters;
};

class Analytics {
public:
    static constexpr std::string_view kFileName = "analytics.jsonl";
    static constexpr const char* kEventLevelStart = "level_start";
    static constexpr const char* kEventLevelUp = "level_up";
    static constexpr const char* kEventLevelEnd = "level_end";
    static constexpr const char* kParameterLevel = "level";

    static void LogEvent(std::string_view name);
    static void LogEvent(std::string_view name, const Parameter& parameter);
    static void LogEvent(std::string_view name, const std::vector<Parameter>& parameters);
    static void SetUserProperty(std::string_view name, std::string_view value);

    /// Every event sent in this process, oldest first.
    static std::vector<AnalyticsEvent> journal();
    /// The last value set for a user property; empty when never set.
    static std::string userProperty(std::string_view name);

    /// Once a frame, by the host: picks up the upload's answer and sends what
    /// is due, on the world's unscaled clock. Opens the queue on first use.
    static void pump();
    /// The game goes to the background: send now (after any back-off).
    static void flush();
    /// The game closes: send now and wait (at most a few seconds) until the
    /// queue is empty or the upload fails. What is left goes next run.
    static void close();

    /// The queue of this process (opened on first use); null when none can be opened.
    static EventQueue* queue();
    /// The uploader; null when no analytics URL is set.
    static EventUploader* uploader();

    /// Told about each event as it goes into the queue: before the commit
    /// (`committed` false) and once it holds (true), with its name and game
    /// clock. For the kill trials' trace.
    using QueueObserver =
        std::function<void(const std::string& id, const std::string& name, double time, bool committed)>;
    static void setQueueObserver(QueueObserver observer);
};

}  // namespace kits::backend

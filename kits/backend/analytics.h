#pragma once
// Analytics: events and user properties, appended as JSON lines to
// analytics.jsonl in the data folder and kept in an in-memory journal.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kits::backend {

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
};

}  // namespace kits::backend

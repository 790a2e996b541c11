#pragma once
// The local time zone: the offset of local time from UTC at any moment. It is
// the machine's zone (the process's TZ) unless tests or the host set a rule of
// their own, so daylight-saving behaviour can be tested on any machine.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/device/local_clock.h"

namespace engine {

class TimeZone {
public:
    /// Sets the zone from a POSIX TZ rule: "UTC0", "JST-9", "<+0545>-5:45",
    /// "CET-1CEST,M3.5.0,M10.5.0/3", "EST5EDT,M3.2.0,M11.1.0" (a daylight name
    /// without dates takes the US dates). The sign is POSIX's: west of Greenwich
    /// is positive. A rule it cannot read leaves the zone as it was, logs an
    /// error line naming the rule and returns false.
    static bool setRule(std::string_view rule);
    /// Back to the machine's zone (also what Statics::resetAll does).
    static void useSystem();
    /// The rule set by setRule; empty while the machine's zone is used.
    static const std::string& rule();

    /// Local time minus UTC, in 100 ns ticks, at the UTC moment `utcTicks`
    /// (ticks since 0001-01-01, any value).
    static std::int64_t utcOffsetAtUtc(std::int64_t utcTicks);
    /// Whether daylight-saving time is in force at that UTC moment.
    static bool isDaylightAtUtc(std::int64_t utcTicks);
    /// Local time minus UTC at a local date-time. A local time that happens twice
    /// (clocks turned back) and one that never happens (clocks turned forward)
    /// both take the standard offset.
    static std::int64_t utcOffsetAtLocal(DateTime local);
};

}  // namespace engine

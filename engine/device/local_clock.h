#pragma once
// The local date-time service. Game code never reads the system clock: the
// host sets the local time at start (`--now`, or the machine's clock once).
// From there it moves in one of two ways. Headless runs and tests step it with
// the unscaled game frames, so a run repeats exactly. The window and the page
// follow a wall clock (the system's local time), so a stopped process, a
// sleeping machine or a hidden page loses no time, which the frames, each
// clamped to 0.1 s, would. Tests and the scenario driver move it by hours.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

/// A local date and time, to the 100-nanosecond tick, counted from
/// 0001-01-01T00:00:00 (proleptic Gregorian calendar).
struct DateTime {
    std::int64_t ticks = 0;

    static constexpr std::int64_t kTicksPerSecond = 10'000'000;
    static constexpr std::int64_t kTicksPerDay = 86'400 * kTicksPerSecond;

    static DateTime fromCivil(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
    /// "YYYY-MM-DDTHH:MM:SS" with a valid date and time; nullopt otherwise.
    static std::optional<DateTime> parse(std::string_view text);

    int year() const;
    int month() const;
    int day() const;
    int hour() const;
    int minute() const;
    int second() const;
    /// "YYYY-MM-DDTHH:MM:SS".
    std::string toString() const;
    friend auto operator<=>(DateTime, DateTime) = default;
};

class LocalClock {
public:
    /// The local time now: the start time + the time since (unscaled frames
    /// run, or the wall clock's move) + manual moves, held within the years 1 to 9999.
    static DateTime now();
    /// Sets the local time at unscaled time zero of the current run, and steps
    /// it with the frames from there (undoes followWallClock).
    static void setStart(DateTime start);
    /// From now on the clock moves as `wall` does (read at every now(); the
    /// host passes systemNow). Keeps the time it reads now and the hours moved.
    static void followWallClock(std::function<DateTime()> wall);
    /// Moves the clock by whole or fractional hours (negative moves it back).
    /// The clock never leaves the years 1 to 9999: a move past either end stops
    /// there, a move by NaN or infinity is refused; both log an error line and
    /// return false. However many moves are made, nothing overflows.
    static bool advanceHours(double hours);
    /// The machine's local time, read once by the host.
    static DateTime systemNow();
};

}  // namespace engine

#include "engine/device/local_clock.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <ctime>

#include "engine/core/log.h"
#include "engine/core/statics.h"
#include "engine/core/world.h"

namespace engine {

namespace {
// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
constexpr std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

struct Civil {
    std::int64_t y;
    unsigned m, d;
};

Civil civilFromDays(std::int64_t z) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {y + (m <= 2), m, d};
}

// Computed at compile time: a DateTime constant in another file's static
// initialiser may use it before this file's initialisers have run.
constexpr std::int64_t kEpochDays = daysFromCivil(1, 1, 1);

std::int64_t dayNumber(const DateTime& t) { return t.ticks / DateTime::kTicksPerDay + kEpochDays; }
std::int64_t secondOfDay(const DateTime& t) {
    return (t.ticks % DateTime::kTicksPerDay) / DateTime::kTicksPerSecond;
}

bool validDate(int y, int m, int d) {
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1) return false;
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    int max = kDays[m - 1] + (m == 2 && leap ? 1 : 0);
    return d <= max;
}

Static<DateTime> s_start{DateTime::fromCivil(2026, 1, 1)};
Static<std::int64_t> s_offsetTicks{0};
// Set: the clock follows it, counted from what it read at s_wallStart.
Static<std::function<DateTime()>> s_wall{};
Static<DateTime> s_wallStart{};
}  // namespace

DateTime DateTime::fromCivil(int year, int month, int day, int hour, int minute, int second) {
    std::int64_t days = daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) - kEpochDays;
    std::int64_t secs = days * 86'400 + hour * 3'600 + minute * 60 + second;
    return {secs * kTicksPerSecond};
}

std::optional<DateTime> DateTime::parse(std::string_view text) {
    // Exactly YYYY-MM-DDTHH:MM:SS.
    if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
        text[16] != ':')
        return std::nullopt;
    auto number = [&](std::size_t at, std::size_t len, int& out) {
        for (std::size_t i = at; i < at + len; ++i)
            if (text[i] < '0' || text[i] > '9') return false;
        std::from_chars(text.data() + at, text.data() + at + len, out);
        return true;
    };
    int y, mo, d, h, mi, s;
    if (!number(0, 4, y) || !number(5, 2, mo) || !number(8, 2, d) || !number(11, 2, h) || !number(14, 2, mi) ||
        !number(17, 2, s))
        return std::nullopt;
    if (!validDate(y, mo, d) || h > 23 || mi > 59 || s > 59) return std::nullopt;
    return fromCivil(y, mo, d, h, mi, s);
}

int DateTime::year() const { return static_cast<int>(civilFromDays(dayNumber(*this)).y); }
int DateTime::month() const { return static_cast<int>(civilFromDays(dayNumber(*this)).m); }
int DateTime::day() const { return static_cast<int>(civilFromDays(dayNumber(*this)).d); }
int DateTime::hour() const { return static_cast<int>(secondOfDay(*this) / 3600); }
int DateTime::minute() const { return static_cast<int>(secondOfDay(*this) / 60 % 60); }
int DateTime::second() const { return static_cast<int>(secondOfDay(*this) % 60); }

std::string DateTime::toString() const {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", year(), month(), day(), hour(), minute(),
                  second());
    return buf;
}

namespace {
// The calendar DateTime can print: years 1 to 9999.
const std::int64_t kLastTick = DateTime::fromCivil(9999, 12, 31, 23, 59, 59).ticks;

// Ticks in a double that may lie far outside the calendar, pinned to it.
std::int64_t pinnedTicks(double ticks) {
    if (!(ticks > 0)) return 0;
    if (ticks >= static_cast<double>(kLastTick)) return kLastTick;
    return std::llround(ticks);
}

// Ticks since the start: the wall clock's move, or the unscaled frames run.
double unscaledRunTicks() {
    if (*s_wall) return static_cast<double>((*s_wall)().ticks) - static_cast<double>(s_wallStart->ticks);
    World* world = World::currentOrNull();
    double run = world ? world->unscaledTime() : 0.0;
    return run * static_cast<double>(DateTime::kTicksPerSecond);
}
}  // namespace

DateTime LocalClock::now() {
    // Rounded: a sum of many 1/60 s frames lands a hair under whole seconds.
    double run = unscaledRunTicks();
    double sum = static_cast<double>(s_start->ticks) + run + static_cast<double>(s_offsetTicks.get());
    // Within the calendar the sum is exact to the tick; only its ends need the double.
    if (sum > 0 && sum < static_cast<double>(kLastTick))
        return {std::clamp<std::int64_t>(s_start->ticks + std::llround(run) + s_offsetTicks, 0, kLastTick)};
    return {pinnedTicks(sum)};
}

void LocalClock::setStart(DateTime start) {
    s_start = DateTime{std::clamp<std::int64_t>(start.ticks, 0, kLastTick)};
    s_offsetTicks = 0;
    s_wall = nullptr;
}

void LocalClock::followWallClock(std::function<DateTime()> wall) {
    const DateTime reading = now();
    const std::int64_t moved = s_offsetTicks;
    s_wall = std::move(wall);
    if (!*s_wall) {
        setStart(DateTime{reading.ticks - moved});
        s_offsetTicks = moved;
        return;
    }
    s_wallStart = (*s_wall)();
    s_start = DateTime{reading.ticks - moved};
    s_offsetTicks = moved;
}

bool LocalClock::advanceHours(double hours) {
    char amount[32];
    std::snprintf(amount, sizeof amount, "%.12g", hours);
    if (!std::isfinite(hours)) {
        Log::error(std::string("local clock: cannot move by ") + amount + " hours");
        return false;
    }
    const DateTime from = now();
    const double target = static_cast<double>(from.ticks) + hours * 3600.0 * DateTime::kTicksPerSecond;
    const std::int64_t pinned = pinnedTicks(target);
    // Set so that the clock reads `pinned` now: the offset never holds more
    // than the calendar's length, and a clock held at an end moves back from it.
    s_offsetTicks = pinned - s_start->ticks - std::llround(unscaledRunTicks());
    if (!(target >= 0 && target <= static_cast<double>(kLastTick))) {
        Log::error(std::string("local clock: moving ") + amount + " hours from " + from.toString() +
                   " leaves the calendar; it stops at " + DateTime{pinned}.toString());
        return false;
    }
    return true;
}

DateTime LocalClock::systemNow() {
    std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    return DateTime::fromCivil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                               local.tm_sec);
}

}  // namespace engine

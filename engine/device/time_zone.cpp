/*
 * Works out how far local time lies from UTC at a given instant, and whether daylight time holds
 * then. A rule text is parsed once into an immutable zone, which replaces the shared one only if
 * the whole text was understood; while no zone is set, the C library's local time answers instead.
 * Queries by UTC and by local time all pass through one lookup that chooses between these two
 * sources. Instants are DateTime ticks, and offsets are ticks counted positive to the east.
 */
#include "engine/device/time_zone.h"

#include <cctype>
#include <ctime>
#include <memory>
#include <optional>

#include "engine/core/log.h"
#include "engine/core/statics.h"

namespace engine {

namespace {
constexpr std::int64_t kTicksPerSecond = DateTime::kTicksPerSecond;
constexpr std::int64_t kTicksPerDay = DateTime::kTicksPerDay;
// 0001-01-01 to 1970-01-01.
constexpr std::int64_t kUnixEpochSeconds = 62'135'596'800;

struct Offset {
    std::int64_t ticks = 0;
    bool daylight = false;
};

// One change of a rule: the day it falls on and the local time of day.
struct Change {
    // Julian1 counts days 1 to 365 and skips 29 February, Zero counts 0 to 365 and includes it,
    // and Month means a weekday in a given week of a month.
    enum class Kind { Julian1, Zero, Month } kind = Kind::Month;
    int month = 0, week = 0, weekday = 0, day = 0;
    // May be negative or exceed a day, which moves the change off its nominal date.
    std::int64_t seconds = 2 * 3600;
};

struct Zone {
    std::string text;
    std::int64_t standard = 0;  // ticks east of UTC
    bool hasDaylight = false;
    std::int64_t daylight = 0;
    Change start, end;
};

Static<std::shared_ptr<const Zone>> s_zone{};

bool leapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

std::int64_t dayIndex(int y, int m, int d) { return DateTime::fromCivil(y, m, d).ticks / kTicksPerDay; }

int daysInMonth(int y, int m) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return kDays[m - 1] + (m == 2 && leapYear(y) ? 1 : 0);
}

// The day (ticks-since-year-1 day index) a change falls on in year y.
std::int64_t changeDay(const Change& c, int y) {
    const std::int64_t jan1 = dayIndex(y, 1, 1);
    switch (c.kind) {
        // Day 60 is 1 March in every year, so leap years add one from there on.
        case Change::Kind::Julian1: return jan1 + c.day - 1 + (leapYear(y) && c.day >= 60 ? 1 : 0);
        case Change::Kind::Zero: return jan1 + c.day;
        case Change::Kind::Month: {
            const std::int64_t first = dayIndex(y, c.month, 1);
            const int firstWeekday = static_cast<int>((first + 1) % 7);  // 0001-01-01 was a Monday
            // Weekday 0 is Sunday, and week 5 means the last one. For M10.5.0 in 2026, 1 October
            // is a Thursday (4), so the first Sunday is the 4th; four weeks more gives 1 November,
            // and the loop below steps back to 25 October.
            std::int64_t day = first + (c.weekday - firstWeekday + 7) % 7 + 7 * (c.week - 1);
            while (day >= first + daysInMonth(y, c.month)) day -= 7;
            return day;
        }
    }
    return jan1;
}

// Local-time queries probe a day either side, which can leave the calendar, so the year is held
// within 1 to 9999.
int yearOf(std::int64_t ticks) {
    if (ticks < 0) return 1;
    const std::int64_t last = DateTime::fromCivil(9999, 12, 31, 23, 59, 59).ticks;
    return DateTime{ticks > last ? last : ticks}.year();
}

Offset ruleOffset(const Zone& z, std::int64_t utc) {
    if (!z.hasDaylight) return {z.standard, false};
    const int y = yearOf(utc + z.standard);
    // Start is given in standard local time, end in daylight local time.
    const std::int64_t start = (changeDay(z.start, y) * 86'400 + z.start.seconds) * kTicksPerSecond - z.standard;
    const std::int64_t end = (changeDay(z.end, y) * 86'400 + z.end.seconds) * kTicksPerSecond - z.daylight;
    // When the start falls later in the year than the end, as in southern zones, daylight time is
    // everything outside the span from end to start, so it runs across New Year.
    const bool daylight = start < end ? (utc >= start && utc < end) : !(utc >= end && utc < start);
    return daylight ? Offset{z.daylight, true} : Offset{z.standard, false};
}

Offset systemOffset(std::int64_t utc) {
    // Floor to the second, then to time_t.
    std::int64_t seconds = utc / kTicksPerSecond - (utc % kTicksPerSecond < 0 ? 1 : 0);
    std::time_t t = static_cast<std::time_t>(seconds - kUnixEpochSeconds);
    std::tm local{};
    // A failed conversion counts as UTC without daylight time.
    if (!localtime_r(&t, &local)) return {};
    return {static_cast<std::int64_t>(local.tm_gmtoff) * kTicksPerSecond, local.tm_isdst > 0};
}

Offset offsetAt(std::int64_t utc) {
    if (const auto& z = s_zone.get()) return ruleOffset(*z, utc);
    return systemOffset(utc);
}

// A small reader of POSIX TZ rules.
class RuleReader {
public:
    explicit RuleReader(std::string_view text) : m_text(text) {}

    std::optional<Zone> read() {
        Zone z;
        z.text = std::string(m_text);
        std::optional<std::int64_t> standard;
        if (!name() || !(standard = clock(24, true))) return std::nullopt;
        // POSIX offsets count west as positive, so the sign flips: "EST5" becomes five hours
        // behind UTC. A daylight name without its own offset is one hour ahead of that, here four
        // behind.
        z.standard = -*standard * kTicksPerSecond;
        if (done()) return z;
        if (!name()) return std::nullopt;
        z.hasDaylight = true;
        z.daylight = z.standard + 3600 * kTicksPerSecond;
        if (!done() && peek() != ',') {
            auto daylight = clock(24, true);
            if (!daylight) return std::nullopt;
            z.daylight = -*daylight * kTicksPerSecond;
        }
        // Without explicit changes, daylight time runs from the second Sunday of March to the
        // first Sunday of November, both at 02:00.
        if (done()) {
            z.start = {Change::Kind::Month, 3, 2, 0, 0, 7200};
            z.end = {Change::Kind::Month, 11, 1, 0, 0, 7200};
            return z;
        }
        // Leftover characters reject the rule, so a misspelt tail is never silently dropped.
        if (!take(',') || !change(z.start) || !take(',') || !change(z.end) || !done()) return std::nullopt;
        return z;
    }

private:
    bool done() const { return m_at == m_text.size(); }
    // The null character at the end matches no digit, letter or separator, so the readers stop
    // there without bounds checks of their own.
    char peek() const { return done() ? '\0' : m_text[m_at]; }
    bool take(char c) {
        if (peek() != c) return false;
        ++m_at;
        return true;
    }
    bool digit() const { return std::isdigit(static_cast<unsigned char>(peek())) != 0; }

    bool name() {
        std::size_t from = m_at;
        // Angle brackets allow digits and signs in a name, as in "<-03>3"; the three-character
        // minimum leaves the brackets out.
        if (take('<')) {
            while (!done() && peek() != '>') {
                char c = peek();
                if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-') return false;
                ++m_at;
            }
            return m_at - from - 1 >= 3 && take('>');
        }
        while (std::isalpha(static_cast<unsigned char>(peek()))) ++m_at;
        return m_at - from >= 3;
    }

    std::optional<int> number(int maxDigits) {
        if (!digit()) return std::nullopt;
        int value = 0, count = 0;
        while (digit() && count < maxDigits) value = value * 10 + (m_text[m_at++] - '0'), ++count;
        // A number longer than allowed fails instead of being split, and the small limit keeps the
        // value from overflowing.
        if (digit()) return std::nullopt;
        return value;
    }

    // [+-]hh[:mm[:ss]] in seconds; hours up to `maxHours`.
    std::optional<std::int64_t> clock(int maxHours, bool signAllowed) {
        int sign = 1;
        if (signAllowed && (peek() == '+' || peek() == '-')) sign = m_text[m_at++] == '-' ? -1 : 1;
        auto h = number(3);
        if (!h || *h > maxHours) return std::nullopt;
        std::int64_t seconds = *h * 3600;
        for (int part = 0; part < 2 && take(':'); ++part) {
            auto v = number(2);
            if (!v || *v > 59) return std::nullopt;
            seconds += part == 0 ? *v * 60 : *v;
        }
        // The sign covers the whole time: "-3:30" gives -12600 seconds, not -3 hours plus 30
        // minutes.
        return sign * seconds;
    }

    bool change(Change& c) {
        if (take('M')) {
            auto m = number(2);
            if (!m || *m < 1 || *m > 12 || !take('.')) return false;
            auto w = number(1);
            if (!w || *w < 1 || *w > 5 || !take('.')) return false;
            auto d = number(1);
            if (!d || *d > 6) return false;
            c = {Change::Kind::Month, *m, *w, *d, 0, 7200};
        } else if (take('J')) {
            auto n = number(3);
            if (!n || *n < 1 || *n > 365) return false;
            c = {Change::Kind::Julian1, 0, 0, 0, *n, 7200};
        } else {
            auto n = number(3);
            if (!n || *n > 365) return false;
            c = {Change::Kind::Zero, 0, 0, 0, *n, 7200};
        }
        if (take('/')) {
            // Runs after the day is stored, because that assignment resets the time to 02:00.
            // "/-1" means 23:00 on the day before.
            auto t = clock(167, true);
            if (!t) return false;
            c.seconds = *t;
        }
        return true;
    }

    std::string_view m_text;
    std::size_t m_at = 0;
};

// The rule getter returns a reference, so it needs a lasting string for the case without a zone.
const std::string kNoRule;
}  // namespace

bool TimeZone::setRule(std::string_view rule) {
    auto zone = RuleReader(rule).read();
    // On failure the zone in use stays as it was.
    if (!zone) {
        Log::error("time zone: cannot read the rule '" + std::string(rule) + "'");
        return false;
    }
    s_zone = std::make_shared<const Zone>(std::move(*zone));
    return true;
}

void TimeZone::useSystem() { s_zone = nullptr; }

// The text belongs to the current zone; copy it to keep it past the next setRule or useSystem.
const std::string& TimeZone::rule() { return s_zone.get() ? s_zone.get()->text : kNoRule; }

std::int64_t TimeZone::utcOffsetAtUtc(std::int64_t utcTicks) { return offsetAt(utcTicks).ticks; }

bool TimeZone::isDaylightAtUtc(std::int64_t utcTicks) { return offsetAt(utcTicks).daylight; }

std::int64_t TimeZone::utcOffsetAtLocal(DateTime local) {
    // Offsets lie within a day of UTC and changes are more than two days apart,
    // so the offsets a day either side are the only candidates.
    const Offset before = offsetAt(local.ticks - kTicksPerDay);
    const Offset after = offsetAt(local.ticks + kTicksPerDay);
    // A candidate fits if the UTC instant it leads to really has that offset. With 5 hours behind
    // UTC and 4 in daylight time, 02:30 on the spring change day fits neither: the first leads to
    // 07:30 UTC, already daylight time, the second to 06:30, still standard. The standard offset
    // is then returned.
    const bool beforeFits = offsetAt(local.ticks - before.ticks).ticks == before.ticks;
    const bool afterFits = offsetAt(local.ticks - after.ticks).ticks == after.ticks;
    // Both fit with different offsets when the clocks go back and an hour repeats; the standard
    // reading, the later of the two instants, is chosen.
    if (beforeFits && afterFits) return before.daylight && !after.daylight ? after.ticks : before.ticks;
    if (beforeFits) return before.ticks;
    if (afterFits) return after.ticks;
    // A local time the clocks skipped.
    return before.daylight && !after.daylight ? after.ticks : before.ticks;
}

}  // namespace engine

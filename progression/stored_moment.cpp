/*
 * Converts a local date-time to a signed 64-bit number and back, with text forms on top. encode
 * removes the zone offset, wraps a negative count and sets the top bit; decode undoes these steps
 * in reverse and checks the calendar's range.
 */
#include "progression/stored_moment.h"

#include <charconv>

#include "engine/device/time_zone.h"

namespace {
// Made on first use: the calendar's tables are other files' statics.
std::int64_t lastTick() {
    static const std::int64_t last =
        engine::DateTime::fromCivil(9999, 12, 31, 23, 59, 59).ticks + engine::DateTime::kTicksPerSecond - 1;
    return last;
}
}  // namespace

std::int64_t StoredMoment::encode(engine::DateTime local) {
    std::int64_t utc = local.ticks - engine::TimeZone::utcOffsetAtLocal(local);
    // Midnight of 0001-01-01 one hour ahead of UTC gives -36,000,000,000 ticks, kept as 2^62 minus
    // that amount.
    if (utc < 0) utc += kTicksCeiling;
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(utc) | kLocalBit);
}

std::optional<engine::DateTime> StoredMoment::decode(std::int64_t stored) {
    std::int64_t ticks = stored & kTicksMask;
    if (static_cast<std::uint64_t>(stored) & kLocalBit) {
        // The calendar ends near 3.16e18 ticks, well below 2^62 (about 4.61e18), so a count this
        // high can only be a wrapped negative.
        if (ticks > kTicksCeiling - engine::DateTime::kTicksPerDay) ticks -= kTicksCeiling;
        // Moments just outside the calendar take the offset at its nearest end.
        const std::int64_t at = ticks < 0 ? 0 : (ticks > lastTick() ? lastTick() : ticks);
        ticks += engine::TimeZone::utcOffsetAtUtc(at);
    }
    if (ticks < 0 || ticks > lastTick()) return std::nullopt;
    return engine::DateTime{ticks};
}

std::string StoredMoment::toText(engine::DateTime local) { return std::to_string(encode(local)); }

std::optional<engine::DateTime> StoredMoment::fromText(std::string_view text) {
    std::int64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return decode(value);
}

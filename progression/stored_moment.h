#pragma once
// The 64-bit form in which a local date-time is kept as decimal text in the
// store ("oldDate"). The low 62 bits hold the moment as UTC, in 100 ns ticks
// since 0001-01-01; bit 63 marks a moment taken from local time, so the text of
// a stored local moment is negative. The form is fixed: values written by
// earlier versions of the game must keep reading the same.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/device/local_clock.h"

class StoredMoment {
public:
    static constexpr std::int64_t kTicksCeiling = std::int64_t{1} << 62;
    static constexpr std::uint64_t kLocalBit = std::uint64_t{1} << 63;
    static constexpr std::int64_t kTicksMask = kTicksCeiling - 1;

    /// The local time made UTC with the local zone's offset at that moment; a
    /// UTC tick count below 0 is wrapped by adding 2^62; then bit 63 is set.
    static std::int64_t encode(engine::DateTime local);
    /// A stored local moment back in local time: the two top bits masked off
    /// (a count within a day below 2^62 is a small negative one), then the
    /// zone's offset at that UTC moment added. A value without bit 63 carries no
    /// zone and reads as the ticks it holds. nullopt when the result lies
    /// outside the years 1 to 9999.
    static std::optional<engine::DateTime> decode(std::int64_t stored);

    /// encode as signed decimal text.
    static std::string toText(engine::DateTime local);
    /// Reads the signed decimal text of a 64-bit number (nothing else: no
    /// spaces, no plus sign) and decodes it; nullopt for anything else.
    static std::optional<engine::DateTime> fromText(std::string_view text);
};

// The stored "oldDate" moment: whatever text the store holds under it is
// decoded, printed as the daily popup logs it and compared the way it counts days.

#include <string>

#include "engine/device/local_clock.h"
#include "progression/stored_moment.h"
#include "tests/fuzz/fuzz_target.h"

namespace {

int fuzzStoredMoment(const std::uint8_t* data, std::size_t size) {
    auto moment = StoredMoment::fromText(fuzz::text(data, size));
    if (moment) {
        std::string shown = moment->toString();
        (void)shown;
        engine::DateTime now = engine::DateTime::fromCivil(2026, 12, 25, 3, 0, 0);
        volatile std::int64_t days = (now.ticks - moment->ticks) / engine::DateTime::kTicksPerDay;
        (void)days;
        // Writing back what was read must read back as a moment again.
        if (!StoredMoment::fromText(StoredMoment::toText(*moment))) __builtin_trap();
    }
    if (size >= 8) {
        std::int64_t raw = 0;
        for (int i = 0; i < 8; ++i) raw = static_cast<std::int64_t>((static_cast<std::uint64_t>(raw) << 8) | data[i]);
        if (auto decoded = StoredMoment::decode(raw)) (void)decoded->toString();
    }
    return 0;
}

}  // namespace

VANTORO_FUZZ_TARGET(stored_moment, fuzzStoredMoment)

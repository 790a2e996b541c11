/*
 * Fills the popup's mission labels, then decides whether a new daily level opens, using two stored
 * values: the moment of the last unlock and the number of the newest daily level. Awake does this
 * in one pass and returns early on the first visit, on an unreadable date and when less than a day
 * has gone by. Opening a level moves the stored moment and the counter together, so each creation
 * of the popup advances by one at most.
 */
#include "progression/daily_missions_kv.h"

#include <limits>

#include "engine/core/log.h"
#include "engine/core/property_registry.h"
#include "engine/store/settings_store.h"
#include "platform/kvtools.h"
#include "progression/game_enum.h"
#include "progression/stored_moment.h"
#include "services/ad_controller.h"
#include "services/ad_view_scene.h"
#include "services/live_settings.h"

namespace {
constexpr const char* kOldDate = "oldDate";
constexpr const char* kDailyCounter = "dailyCounter";

// The strips and the level list test this key with hasKey, so its presence is what opens the
// level; the stored 100 is not a level number.
void unlock(int level) { engine::Settings::setInt(GameEnum::LevelKey("LU", level), 100); }

// Stores the date but no counter. Later reads of the missing counter fall back to
// kFirstDailyLevel, so the first advance goes from 100 to 101.
void firstDay(const engine::DateTime& now) {
    engine::Log::info("Fresh..!");
    engine::Settings::setString(kOldDate, StoredMoment::toText(now));
    kvtools::ShowToast("Day 1 Mission Unlocked..!");
}
}  // namespace

std::span<const engine::Operation> DailyMissions_kv::operations() const {
    static const engine::Operation ops[] = {
        engine::op<&DailyMissions_kv::closeThis>("closeThis"),
    };
    return ops;
}

void DailyMissions_kv::Awake() {
    for (std::size_t i = 0; i < missionLabels.size() && i < allMissions.size(); ++i)
        if (engine::Text* label = missionLabels[i].get()) label->text = allMissions[i];

    currentDate = engine::LocalClock::now();
    // Comes before every early return, so level 100 is open whatever the stored date turns out to
    // be. Writing the same key again at each creation changes nothing.
    unlock(kFirstDailyLevel);
    if (!engine::Settings::hasKey(kOldDate)) {
        firstDay(currentDate);
        return;
    }
    const std::string stored = engine::Settings::getString(kOldDate);
    const auto old = StoredMoment::fromText(stored);
    if (!old) {
        // A damaged date: the next day counts from now rather than never, and
        // the days already unlocked stay, so the toast names the day reached.
        engine::Log::error("oldDate '" + engine::printable(stored, 200) +
                           "' is not a stored date; the next daily level comes a day from now");
        engine::Settings::setString(kOldDate, StoredMoment::toText(currentDate));
        // Widened to 64 bits before the subtraction, so even a very low stored counter cannot
        // overflow. Counter 100 gives day 1, 103 gives day 4.
        const std::int64_t day = static_cast<std::int64_t>(engine::Settings::getInt(kDailyCounter, kFirstDailyLevel)) - 99;
        kvtools::ShowToast("Day " + std::to_string(day) + " Mission Unlocked..!");
        return;
    }
    // Whole days, truncated toward zero: a clock set back gives 0 or less.
    const std::int64_t days = (currentDate.ticks - old->ticks) / engine::DateTime::kTicksPerDay;
    engine::Log::info("oldDate: " + old->toString());
    engine::Log::info("Difference: " + std::to_string(days));
    // Returns without touching the stored moment, so the time already waited still counts: a visit
    // after 23 hours gives 0 days, and one 25 hours after the same moment gives 1.
    if (days < 1) return;

    const std::int32_t previous = engine::Settings::getInt(kDailyCounter, kFirstDailyLevel);
    // Checked before the addition below, which would overflow a signed int, and before the date is
    // stored.
    if (previous == std::numeric_limits<std::int32_t>::max()) {
        engine::Log::error("dailyCounter is at its largest value; no further daily level");
        return;
    }
    // The new moment is now, not the old one plus the elapsed days. After three and a half days
    // away one level opens, and the next needs a full day from this visit.
    engine::Settings::setString(kOldDate, StoredMoment::toText(currentDate));
    engine::Settings::setInt(kDailyCounter, previous + 1);
    const std::int32_t counter = engine::Settings::getInt(kDailyCounter);
    unlock(counter);
    kvtools::ShowToast("Day " + std::to_string(static_cast<std::int64_t>(counter) - 99) + " Mission Unlocked..!");
}

void DailyMissions_kv::OnEnable() {
    if (live_settings::hasToken(AdController::needFBBanner, "dc")) AdViewScene::show_Bottom(true);
}

void DailyMissions_kv::closeThis() { gameObject().setActive(false); }

namespace {
// The constant exists for the side effect of its initialiser, which registers the class and its
// fields during static initialisation.
const bool kRegistered = [] {
    engine::PropertyRegistry::global()
        .add<DailyMissions_kv>("DailyMissions_kv", "Behaviour")
        .field("parentForTask", &DailyMissions_kv::parentForTask)
        .field("refObj", &DailyMissions_kv::refObj)
        .field("allMissions", &DailyMissions_kv::allMissions)
        .field("missionLabels", &DailyMissions_kv::missionLabels);
    return true;
}();
}  // namespace

/*
 * Searches the menu's level list from the highest campaign level downwards and centres the scroll
 * view on the first unlocked strip it finds. It depends on MenuPage::mee, which MenuPage sets in
 * its Awake; without the menu or a scroll view on this object the list stays where it is.
 */
#include "progression/level_list_scroll.h"

#include <algorithm>

#include "engine/core/property_registry.h"
#include "engine/store/settings_store.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "progression/game_enum.h"
#include "progression/menu_page.h"
#include "progression/mission_strip.h"

namespace {
// Daily missions start here; they open from the popup, not from the list's place.
constexpr int kCampaignLevels = 100;
}  // namespace

void LevelListScroll::Start() {
    auto* view = gameObject().getComponent<engine::ScrollRect>();
    MenuPage* menu = MenuPage::mee->get();
    if (!view || !menu) return;
    const auto& all = menu->AllLevels;
    // With 120 strips the search starts at 99, with 30 at 29. An empty list gives -1 and the loop
    // never runs, because the size is cast to int before the subtraction. Level 0 is left out: it
    // is open without a key and needs no scrolling.
    for (int level = std::min<int>(kCampaignLevels, static_cast<int>(all.size())) - 1; level > 0; --level) {
        if (!engine::Settings::hasKey(GameEnum::LevelKey("LU", level))) continue;
        MissionStrip* strip = all[static_cast<size_t>(level)].get();
        // An unlocked level whose strip is missing does not end the search; the next lower
        // unlocked one is used.
        if (!strip) continue;
        if (auto* rect = dynamic_cast<engine::RectTransform*>(&strip->gameObject().transform())) view->centreOn(*rect);
        return;
    }
}

namespace {
const bool kRegistered = [] {
    engine::PropertyRegistry::global().add<LevelListScroll>("LevelListScroll", "Behaviour");
    return true;
}();
}  // namespace

/*
 * Each time its object is enabled, checks that the page shows a win, that the current level is a
 * rating level and that no rating is stored, then opens the shared RatePage.
 */
#include "progression/rate_prompt.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/property_registry.h"
#include "engine/store/settings_store.h"
#include "game/m_game_manager.h"
#include "progression/rate_page.h"
#include "services/ad_controller.h"

void RatePrompt::OnEnable() {
    const engine::Text* heading = title.get();
    if (!heading || heading->text != "Level Completed") return;
    const std::vector<int>& levels = AdController::RatingPopInLevels;
    const int level = M_GameManager::CurrentSelectedLevel;
    if (std::find(levels.begin(), levels.end(), level) == levels.end()) return;
    if (engine::Settings::getString("IsRated") == "true") return;
    // Set by RatePage::Awake, so a page that has not woken yet is reported as missing too.
    RatePage* page = RatePage::instance->get();
    if (!page) {
        engine::Log::error("RatePrompt: no rate page in the scene");
        return;
    }
    page->Open();
}

namespace {
const bool kRegistered = [] {
    engine::PropertyRegistry::global().add<RatePrompt>("RatePrompt", "Behaviour").field("title", &RatePrompt::title);
    return true;
}();
}  // namespace

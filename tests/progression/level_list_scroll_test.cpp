// The level list opens where the player left off: the highest unlocked
// campaign level in the middle of the window, daily levels aside, either end
// of the list stopping the scroll.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/device/screen.h"
#include "engine/store/settings_store.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "progression/level_list_scroll.h"
#include "progression/menu_page.h"
#include "progression/mission_strip.h"
#include "tests/support/engine_test.h"

namespace {

// The cast is unchecked. It holds for objects made by createUIObject, which carry a RectTransform;
// passing an object with a plain transform would be undefined behaviour.
engine::RectTransform& rect(engine::GameObject& o) { return static_cast<engine::RectTransform&>(o.transform()); }

// 105 strips 20 units apart (100 campaign levels, then daily ones) behind a 300-unit window: the
// list reaches 1,800 units below it, and strip i's middle is 20 i + 10 units down.
class LevelListScrollTest : public testing_support::EngineTest {
protected:
    // Indices 100 to 104 are the daily levels, which gives the table five strips that must not
    // attract the scroll.
    static constexpr int kStrips = 105;

    engine::ScrollRect* build() {
        engine::Screen::setSize(1280, 720);
        auto& menuObject = engine::createUIObject("MenuPage");
        auto& menu = menuObject.addComponent<MenuPage>();
        auto& window = engine::createUIObject("LevelView", &menuObject.transform());
        rect(window).setSizeDelta({400, 300});
        auto& levels = engine::createUIObject("Levels", &menuObject.transform());
        // The pivot is on the list's top edge and its position is 150, half the window's 300
        // units, so at offset 0 the top of the list meets the top of the window.
        rect(levels).setPivot({0.5f, 1});
        rect(levels).setAnchoredPosition({0, 150});
        rect(levels).setSizeDelta({400, 20.0f * kStrips});
        auto& view = levels.addComponent<engine::ScrollRect>();
        view.viewport = &window;
        levels.addComponent<LevelListScroll>();
        for (int i = 0; i < kStrips; ++i) {
            auto& strip = engine::createUIObject("Strip " + std::to_string(i), &levels.transform());
            rect(strip).setAnchorMin({0.5f, 1});
            rect(strip).setAnchorMax({0.5f, 1});
            // Positions are measured down from the list's top edge, where the anchors were just
            // put, and the extra 10 moves from the strip's slot edge to its middle.
            rect(strip).setAnchoredPosition({0, -20.0f * i - 10});
            rect(strip).setSizeDelta({400, 18});
            // The position in AllLevels is the level number, so the strips must be added in
            // ascending order.
            menu.AllLevels.emplace_back(&strip.addComponent<MissionStrip>());
        }
        // The step comes last so that the whole list exists when the scroll position is chosen.
        fixedSteps(1);
        return &view;
    }
};

TEST_F(LevelListScrollTest, TheHighestUnlockedCampaignLevelOpensInTheMiddleOfTheWindow) {
    struct Case {
        const char* name;
        std::vector<int> unlocked;
        float offset;
    };
    // The offset is the strip's middle minus half the window, kept between 0 and 1,800. Level 20
    // lies at 410, giving 410 - 150 = 260, and level 50 at 1,010, giving 860. Level 3 would give
    // -80 and stops at 0; level 99 would give 1,840 and stops at 1,800.
    const Case cases[] = {
        {"fresh: the top", {}, 0},
        {"near the top: as far as the top allows", {3}, 0},
        {"level 20", {20}, 260},
        {"the highest of several", {7, 50, 20}, 860},
        {"a daily level does not count", {104}, 0},
        {"nor next to a campaign one", {20, 101, 104}, 260},
        {"the last campaign level: as far as the end allows", {99}, 1800},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case's objects go first, and the step below lets their destruction finish
        // before the process state is reset and a new list is built.
        for (engine::GameObject* root : world().roots()) root->destroy();
        fixedSteps(1);
        testing_support::resetProcessState();
        // Every level key is removed, because the highest one decides the offset: a leftover LU50
        // would hide the LU20 of a later case.
        for (int level = 0; level < kStrips; ++level) engine::Settings::remove("LU" + std::to_string(level));
        for (int level : c.unlocked) engine::Settings::setInt("LU" + std::to_string(level), 100);
        engine::ScrollRect* view = build();
        EXPECT_NEAR(view->verticalOffset(), c.offset, 0.01f);
    }
}

}  // namespace

// Every pair of pages that take the screen, one over the other, in the real
// main scene during a mission: only the page on top hears the pointer and the
// back key; the mission beneath (its pause button, its keys, its axes) hears
// nothing while either is up.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "content/scenes.h"
#include "engine/ui/button.h"
#include "engine/ui/modal_page.h"
#include "engine/ui/rect_transform.h"
#include "kits/ads/ad_screen.h"
#include "kits/input/axes.h"
#include "progression/game_over.h"
#include "tests/present/picture.h"

namespace {

using engine::GameObject;

class PageStackTest : public picture_support::PictureTest {
protected:
    struct PageCase {
        const char* name;
        std::function<void()> open, close;
        const char* probe;  // a button of the page (its clicks counted instead of run), or none
        bool hearsBack;     // whether the back key presses the probe
        int rank;           // the stack order: higher over lower
    };

    GameObject& object(const std::string& path) {
        GameObject* o = world().find(path, true);
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }
    /// The button at `path` counts its clicks in `counts[path]` instead of running its bindings.
    void probe(const std::string& path) {
        auto* button = object(path).getComponent<engine::Button>();
        ASSERT_NE(button, nullptr) << path;
        button->onClick.clear();
        button->listeners.push_back([this, path] { ++counts[path]; });
    }
    void clickOn(const std::string& path) {
        engine::Rect r = static_cast<engine::RectTransform&>(object(path).transform()).screenRect();
        float x = r.x + r.width / 2, y = static_cast<float>(engine::Screen::height()) - (r.y + r.height / 2);
        render({x, y, true});
        render({x, y, false});
    }
    void key(engine::KeyCode k) {
        world().input().press(k);
        step();
        world().input().release(k);
        step();
    }
    std::map<std::string, int> counts;
    static constexpr int kAdRank = 100;
};

TEST_F(PageStackTest, OnlyThePageOnTopHearsThePointerAndTheBackKeyForEveryPair) {
    engine::Screen::setSize(kWidth, kHeight);
    content::registerStaticOperations();
    world().scenes().setBuildList(content::buildList());
    world().scenes().loadSceneNow(0);
    advance(0.5);  // the loading screen loads the main scene
    ASSERT_NE(world().find("Canvas/MenuPage"), nullptr);
    object("Canvas/DailyMissionsPopup").setActive(false);
    ASSERT_TRUE(object("Canvas/MenuPage/Levels/Strip 0/Play").getComponent<engine::Button>()->click());
    advance(2.5);  // the loading overlay of the mission start goes
    ASSERT_FALSE(object("LoadingCanvas").activeSelf());
    ASSERT_TRUE(object("Canvas/HUD").activeInHierarchy());
    ASSERT_FALSE(engine::ModalPage::modalOpen());

    const std::string pause = "Canvas/HUD/Pause";
    for (const char* path : {"Canvas/HUD/Pause", "Canvas/PausePage/Resume", "Canvas/GameOverPage/Next",
                             "Canvas/DailyMissionsPopup/Panel/CloseButton", "Canvas/RatePage/PopUp/CloseButton"})
        probe(path);
    auto show = [this](const char* path, bool shown) { return [this, path, shown] { object(path).setActive(shown); }; };
    long long ad = 0;
    const std::vector<PageCase> pages = {
        {"pause", show("Canvas/PausePage", true), show("Canvas/PausePage", false), "Canvas/PausePage/Resume", true, 10},
        {"completed", [this] { object("Canvas/GameOverPage").getComponent<GameOver>()->LevelCompleted(); },
         show("Canvas/GameOverPage", false), "Canvas/GameOverPage/Next", false, 20},
        {"failed", [this] { object("Canvas/GameOverPage").getComponent<GameOver>()->LevelFailed(); },
         show("Canvas/GameOverPage", false), "Canvas/GameOverPage/Next", false, 20},
        {"daily popup", show("Canvas/DailyMissionsPopup", true), show("Canvas/DailyMissionsPopup", false),
         "Canvas/DailyMissionsPopup/Panel/CloseButton", true, 30},
        {"rate dialog",
         [this] {
             object("Canvas/RatePage").setActive(true);
             object("Canvas/RatePage/PopUp/CloseButton").setActive(true);
         },
         show("Canvas/RatePage", false), "Canvas/RatePage/PopUp/CloseButton", true, 40},
        {"loading overlay", show("LoadingCanvas", true), show("LoadingCanvas", false), nullptr, false, 50},
        {"full-screen ad",
         [&ad] {
             kits::ads::detail::FullScreenEntry entry;
             entry.drawing = {"A", "interstitial", "test", kits::ads::detail::fullScreenArea(),
                              kits::ads::detail::closeControlRect(), 0};
             ad = kits::ads::detail::pushFullScreen(std::move(entry));
         },
         [&ad] { kits::ads::detail::removeFullScreen(ad); }, nullptr, false, kAdRank},
    };

    for (const PageCase& under : pages)
        for (const PageCase& over : pages) {
            // The two outcomes are one page.
            if (under.rank == over.rank) continue;
            const PageCase& top = under.rank > over.rank ? under : over;
            const PageCase& low = &top == &under ? over : under;
            SCOPED_TRACE(std::string(over.name) + " opened over " + under.name);
            under.open();
            over.open();
            step();
            EXPECT_TRUE(engine::ModalPage::modalOpen());
            counts.clear();

            // The pointer: the lower page's button and the mission's pause button stay still.
            if (low.probe) clickOn(low.probe);
            // (The pause button lies under a full-screen ad's close control, which would close it.)
            if (top.rank != kAdRank) clickOn(pause);
            if (low.probe) EXPECT_EQ(counts[low.probe], 0) << "the page beneath heard the pointer";
            EXPECT_EQ(counts[pause], 0) << "the mission beneath heard the pointer";
            if (top.probe) {
                clickOn(top.probe);
                EXPECT_EQ(counts[top.probe], 1) << "the page on top did not hear the pointer";
            }

            // The back key goes to the top page only.
            counts.clear();
            key(engine::KeyCode::Escape);
            if (top.probe) EXPECT_EQ(counts[top.probe], top.hearsBack ? 1 : 0);
            if (low.probe) EXPECT_EQ(counts[low.probe], 0) << "the page beneath heard the back key";
            EXPECT_EQ(counts[pause], 0) << "the mission paused under a page";

            // Keys and axes: the car stays put and the hero does not walk.
            const bool car = object("DrivableCar").activeSelf();
            key(engine::KeyCode::C);
            EXPECT_EQ(object("DrivableCar").activeSelf(), car) << "key C reached the city";
            world().input().press(engine::KeyCode::W);
            step();
            EXPECT_EQ(kits::input::Axes::get("Vertical"), 0.0f) << "W reached the hero";
            world().input().release(engine::KeyCode::W);

            over.close();
            under.close();
            step();
            EXPECT_FALSE(engine::ModalPage::modalOpen());
        }

    // With no page up the mission hears the pointer, the back key and the keys again.
    counts.clear();
    clickOn(pause);
    key(engine::KeyCode::Escape);
    EXPECT_EQ(counts[pause], 2);
    world().input().press(engine::KeyCode::W);
    step();
    EXPECT_EQ(kits::input::Axes::get("Vertical"), 1.0f);
    world().input().release(engine::KeyCode::W);
}

}  // namespace

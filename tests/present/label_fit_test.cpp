// Every text of every page of the real scenes, landscape and portrait, is drawn
// inside the rectangle it was given: wrapped or made smaller, never spilling
// over its button or its neighbours. Upright (a 720 x 1280 window, a 412 x 915
// phone page) every text stays readable and every button the finger can reach
// big enough to hit.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "content/scenes.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "progression/game_over.h"
#include "progression/rate_page.h"
#include "tests/present/picture.h"

namespace {

std::string pathOf(const engine::GameObject& o) {
    std::string path = o.name();
    for (const engine::Transform* p = o.transform().parent(); p; p = p->parent()) path = p->gameObject().name() + "/" + path;
    return path;
}

class LabelFitTest : public picture_support::PictureTest {
protected:
    engine::GameObject& object(const std::string& path) {
        engine::GameObject* o = world().find(path, true);
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }
    /// Renders and checks every text drawn; returns how many were.
    int checkTexts(const std::string& where) {
        render();
        int n = 0;
        for (const present::DrawnText& t : presenter().ui().texts()) {
            const engine::GameObject* o = t.object.get();
            const std::string name = (o ? pathOf(*o) : std::string("?")) + " \"" + t.text + "\" on " + where;
            constexpr float kSlack = 1;
            EXPECT_GE(t.drawn.x, t.box.x - kSlack) << name;
            EXPECT_GE(t.drawn.y, t.box.y - kSlack) << name;
            EXPECT_LE(t.drawn.x + t.drawn.width, t.box.x + t.box.width + kSlack) << name;
            EXPECT_LE(t.drawn.y + t.drawn.height, t.box.y + t.box.height + kSlack) << name;
            ++n;
        }
        return n;
    }
    /// On a phone-sized screen (screen units are CSS pixels on the page): no text under 14 units and
    /// no button the pointer can reach under 44 units high.
    void checkReadable(const std::string& where) {
        const float perUnit = static_cast<float>(kPixelsPerUnit);
        for (const present::DrawnText& t : presenter().ui().texts()) {
            const engine::GameObject* o = t.object.get();
            if (t.drawn.y + t.drawn.height <= 0 || t.drawn.y >= engine::Screen::height() * perUnit) continue;
            EXPECT_GE(t.size / perUnit, 14 - 0.01f) << (o ? pathOf(*o) : "?") << " \"" << t.text << "\" on " << where;
        }
        for (const auto& [button, rect] : presenter().ui().reachableButtons()) {
            // A row half scrolled out of the level list is judged when it scrolls in.
            if (button && rect.height < static_cast<engine::RectTransform&>(button->transform()).screenRect().height *
                                            perUnit - 0.5f)
                continue;
            EXPECT_GE(rect.height / perUnit, 44 - 0.01f)
                << (button ? pathOf(button->gameObject()) : "?") << " on " << where;
        }
    }
    /// In a mission, no control the thumb can reach lies over another: neither two buttons nor a
    /// button and the fire button (which is no Button: the touch router gives it its finger).
    void checkControlsApart(const std::string& where) {
        std::vector<std::pair<std::string, engine::Rect>> controls;
        for (const auto& [button, rect] : presenter().ui().reachableButtons())
            if (button) controls.emplace_back(pathOf(button->gameObject()), rect);
        engine::Rect fire = static_cast<engine::RectTransform&>(object("Canvas/HUD/Fire").transform()).screenRect();
        fire.y = engine::Screen::height() - fire.y - fire.height;  // from the top, as the buttons' rectangles
        controls.emplace_back("Canvas/HUD/Fire", fire);
        for (std::size_t i = 0; i < controls.size(); ++i)
            for (std::size_t j = 0; j < i; ++j) {
                const engine::Rect &a = controls[i].second, &b = controls[j].second;
                const float across = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
                const float down = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
                EXPECT_FALSE(across > 1 && down > 1)
                    << controls[i].first << " lies over " << controls[j].first << " on " << where;
            }
    }
    static constexpr int kPixelsPerUnit = 1;
};

TEST_F(LabelFitTest, EveryTextOfEveryPageStaysInsideItsRectangleLandscapeAndPortrait) {
    content::registerStaticOperations();
    world().scenes().setBuildList(content::buildList());
    world().scenes().loadSceneNow(0);
    advance(0.5);
    ASSERT_NE(world().find("Canvas/MenuPage"), nullptr);

    struct Page {
        const char* name;
        std::function<void()> show;
    };
    auto rate = [this](int stars) {
        return [this, stars] {
            object("Canvas/RatePage").getComponent<RatePage>()->Open();
            advance(0.5);
            object("Canvas/RatePage").getComponent<RatePage>()->StarClick(stars);
        };
    };
    const std::vector<Page> pages = {
        {"the loading overlay over the daily popup", [] {}},
        {"the daily popup", [this] { object("LoadingCanvas").setActive(false); }},
        {"the level list", [this] { object("Canvas/DailyMissionsPopup").setActive(false); }},
        {"the rate dialog, five stars", rate(5)},
        {"the rate dialog, two stars", rate(2)},
        {"the mission", [this] {
             object("Canvas/RatePage").setActive(false);
             object("Canvas/MenuPage/Levels/Strip 0/Play").getComponent<engine::Button>()->click();
             advance(2.5);
         }},
        {"the pause page", [this] { object("Canvas/PausePage").setActive(true); }},
        {"the failed page", [this] {
             object("Canvas/PausePage").setActive(false);
             object("Canvas/GameOverPage").getComponent<GameOver>()->LevelFailed();
         }},
        {"the completed page", [this] { object("Canvas/GameOverPage").getComponent<GameOver>()->LevelCompleted(); }},
    };
    for (const Page& page : pages) {
        page.show();
        step();
        for (auto [w, h] : {std::pair{1280, 720}, std::pair{720, 1280}, std::pair{412, 915}}) {
            engine::Screen::setSize(w, h);
            step();
            const std::string where = std::string(page.name) + " at " + std::to_string(w) + "x" + std::to_string(h);
            EXPECT_GT(checkTexts(where), 2) << where;
            if (h > w) checkReadable(where);
            if (std::string(page.name) == "the mission") checkControlsApart(where);
        }
    }
}

}  // namespace

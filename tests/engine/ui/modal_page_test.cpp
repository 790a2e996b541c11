// Pages that take the screen: which one is on top, what the back key presses,
// and that the world beneath hears nothing while one is up.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/device/input.h"
#include "engine/ui/button.h"
#include "engine/ui/modal_page.h"
#include "engine/ui/rect_transform.h"
#include "tests/support/engine_test.h"

namespace {

using engine::ModalPage;

// The fixture builds pages that start inactive, so a case decides the order in which they come up.
// That order matters, because it settles which of two equally ranked pages is on top.
class ModalPageTest : public testing_support::EngineTest {
protected:
    struct Page {
        engine::GameObject* object;
        ModalPage* page;
        int* backs;
    };
    /// An inactive page of `rank` whose back button counts its presses into `backs`.
    Page page(const char* name, int rank, int& backs, bool withBack = true) {
        auto& o = engine::createUIObject(name);
        auto& p = o.addComponent<ModalPage>();
        p.rank = rank;
        if (withBack) {
            auto& b = engine::createUIObject(std::string(name) + " back", &o.transform());
            auto& button = b.addComponent<engine::Button>();
            // The listener keeps a reference to the caller's counter, so the counter must outlive
            // every press of this button.
            button.listeners.push_back([&backs] { ++backs; });
            p.backButton = &button;
        }
        // The page is switched off only once it is fully set up; the stack stays empty until a
        // case activates something.
        o.setActive(false);
        return {&o, &p, &backs};
    }
};

TEST_F(ModalPageTest, TheHighestRankIsOnTopAndEqualRanksGoToTheLaterOne) {
    int a = 0, b = 0, c = 0;
    Page pause = page("Pause", 10, a), over = page("Over", 20, b), rate = page("Rate", 20, c);
    EXPECT_EQ(ModalPage::topmost(), nullptr);
    EXPECT_FALSE(ModalPage::modalOpen());

    struct Case {
        const char* what;
        engine::GameObject* switched;
        bool active;
        ModalPage* top;
    };
    // The rows build on each other, each switching one object and leaving the rest as they were.
    // With over (20) and pause (10) up, rate (20) arrives last and wins the tie; when over leaves
    // and returns it is the later of the two and wins in turn.
    const Case cases[] = {
        {"the game-over page over the mission", over.object, true, over.page},
        {"pause comes up later but ranks lower", pause.object, true, over.page},
        {"a dialog of the same rank comes up later: on top", rate.object, true, rate.page},
        {"the game-over page leaves", over.object, false, rate.page},
        {"and comes back: now the later of the two", over.object, true, over.page},
        {"all but pause leave", rate.object, false, over.page},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        k.switched->setActive(k.active);
        EXPECT_EQ(ModalPage::topmost(), k.top);
        EXPECT_TRUE(ModalPage::modalOpen());
    }
    // The last row already switched rate off, so these two calls empty the stack.
    over.object->setActive(false);
    pause.object->setActive(false);
    EXPECT_FALSE(ModalPage::modalOpen());
    EXPECT_TRUE(ModalPage::stack().empty());
}

TEST_F(ModalPageTest, TheBackKeyPressesTheTopPagesButtonElseTheLiveBackButton) {
    int pauseBacks = 0, dialogBacks = 0, silentBacks = 0, paused = 0;
    Page pause = page("Pause", 10, pauseBacks), dialog = page("Dialog", 40, dialogBacks),
         silent = page("GameOver", 20, silentBacks, false);
    // The mission's pause button: what the back key presses while no page is up.
    auto& hud = engine::createUIObject("HUD");
    auto& pauseButton = hud.addComponent<engine::Button>();
    pauseButton.listeners.push_back([&paused] { ++paused; });
    // This marks the button on the same object as the one the back key falls back to when no page
    // is up.
    hud.addComponent<engine::BackButton>();
    engine::createUIObject("Router").addComponent<engine::BackKeyRouter>();
    step();

    // One full key stroke, with a frame for the press and another for the release, so that the
    // next call counts as a new press.
    auto back = [&] {
        world().input().press(engine::KeyCode::Escape);
        step();
        world().input().release(engine::KeyCode::Escape);
        step();
    };
    struct Case {
        const char* what;
        std::vector<std::pair<engine::GameObject*, bool>> set;
        int paused, pauseBacks, dialogBacks;
    };
    // Both the active objects and the expected counts carry over from row to row. In the fourth
    // row pause (10) is still active under the silent page (20), yet its count stays at 1: a top
    // page without a back button swallows the key and does not pass it down.
    const Case cases[] = {
        {"no page: the mission pauses", {}, 1, 0, 0},
        {"the pause page takes it", {{pause.object, true}}, 1, 1, 0},
        {"a dialog over pause takes it", {{dialog.object, true}}, 1, 1, 1},
        {"a page without a back button over them keeps it: nothing", {{dialog.object, false}, {silent.object, true}},
         1, 1, 1},
        {"the mission's display hidden, no page: nothing", {{silent.object, false}, {pause.object, false},
                                                            {&hud, false}}, 1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (auto [object, active] : c.set) object->setActive(active);
        back();
        EXPECT_EQ(paused, c.paused);
        EXPECT_EQ(pauseBacks, c.pauseBacks);
        EXPECT_EQ(dialogBacks, c.dialogBacks);
    }
    EXPECT_EQ(silentBacks, 0);
}

TEST_F(ModalPageTest, AScreenTakerIsAboveEveryPageAndKeepsTheBackKey) {
    // A static can be read by the lambda without a capture. Its initialiser runs once per process,
    // so the assignment below makes a repeated run start from false as well.
    static bool adUp = false;
    adUp = false;
    // The taker is set through a static function and would outlast this case, so the installed one
    // is kept here and put back at the end.
    const ModalPage::ScreenTaker installed = ModalPage::screenTaker();
    ModalPage::setScreenTaker([] { return adUp; });
    int backs = 0;
    Page pause = page("Pause", 10, backs);
    adUp = true;
    EXPECT_TRUE(ModalPage::modalOpen()) << "an ad alone takes the screen";
    pause.object->setActive(true);
    // The pause page is topmost in the stack, but the taker is asked first: backKey reports false
    // and no button is pressed.
    EXPECT_FALSE(ModalPage::backKey());
    EXPECT_EQ(backs, 0) << "the page under the ad does not hear the back key";
    adUp = false;
    // Nothing changed but the taker's answer, and the page that stayed up beneath now gets the
    // key.
    EXPECT_TRUE(ModalPage::backKey());
    EXPECT_EQ(backs, 1);
    ModalPage::setScreenTaker(installed);
}

}  // namespace

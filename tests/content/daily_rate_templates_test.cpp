// The daily-mission popup and the rate dialog as authored: each builds without
// an error line, and its buttons reach the operations they are bound to.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/library.h"
#include "engine/core/template.h"
#include "engine/device/application.h"
#include "engine/device/time_zone.h"
#include "engine/store/settings_store.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "progression/daily_missions_kv.h"
#include "progression/rate_page.h"
#include "tests/support/engine_test.h"

namespace {

using engine::GameObject;

// Helpers for placing a template and pressing its buttons by path, so the tests go through the
// authored bindings instead of calling the operations directly.
class DailyRateTemplatesTest : public testing_support::EngineTest {
protected:
    // Scans the whole log after instantiating, so errors from loading and from the components' own
    // start-up both count. Toast lines are left out because they are expected here.
    GameObject& place(const char* name) {
        std::string error;
        auto made = content::loadTemplate(name, error);
        EXPECT_NE(made, nullptr) << error;
        GameObject& object = engine::instantiate(*made);
        for (const auto& line : log.lines())  // off Android a toast is an error line
            if (!line.text.starts_with("Toast=")) {
                EXPECT_NE(line.level, engine::LogLevel::Error) << name << ": " << line.text;
            }
        return object;
    }
    // The path is relative to the placed root and leaves out the root's own name, as in
    // "Panel/Title".
    static GameObject& at(GameObject& root, const char* path) {
        engine::Transform* t = root.transform().find(path);
        EXPECT_NE(t, nullptr) << path;
        return t->gameObject();
    }
    // Passes on what click() returns, so a test can tell a press that was accepted from one that
    // wasn't.
    static bool tap(GameObject& root, const char* path) { return at(root, path).getComponent<engine::Button>()->click(); }
};

TEST_F(DailyRateTemplatesTest, DailyPopupStartsActiveShowsTheTitlesAndItsCloseButtonHidesIt) {
    GameObject& popup = place("daily_popup");
    EXPECT_TRUE(popup.activeSelf());
    auto* daily = popup.getComponent<DailyMissions_kv>();
    ASSERT_NE(daily, nullptr);
    // The loop below relies on there being ten missions, so a wrong label count stops the test.
    ASSERT_EQ(daily->missionLabels.size(), 10u);
    // Object names count from 1 and the list from 0: Mission1 shows entry 0 and Mission10 entry 9.
    for (int i = 0; i < 10; ++i) {
        const std::string path = "Panel/Missions/Mission" + std::to_string(i + 1);
        EXPECT_EQ(at(popup, path.c_str()).getComponent<engine::Text>()->text, daily->allMissions[i]);
    }
    EXPECT_EQ(at(popup, "Panel/Title").getComponent<engine::Text>()->text, "Daily Missions");
    EXPECT_TRUE(engine::Settings::hasKey("LU100")) << "placing it runs the day's check";
    EXPECT_TRUE(log.has(engine::LogLevel::Error, "Toast=Day 1 Mission Unlocked..!"));
    EXPECT_TRUE(tap(popup, "Panel/CloseButton"));
    EXPECT_FALSE(popup.activeSelf());
}

TEST_F(DailyRateTemplatesTest, RatePageHidesItselfAndItsButtonsDriveTheDialog) {
    // The store address expected further down is built from this identifier.
    engine::Application::setIdentifier("com.studio.vantoro");
    std::vector<std::string> urls;
    // Replaces the real opener, so no browser or store is launched, and records each address.
    // Returning true reports the opening as successful.
    engine::Application::setUrlOpener([&](const std::string& url) {
        urls.push_back(url);
        return true;
    });
    GameObject& page = place("rate_page");
    EXPECT_FALSE(page.activeSelf()) << "hidden from creation until opened";
    // The page is inactive by now, yet the static instance must already point at it, since that is
    // how it gets opened.
    RatePage* rate = RatePage::instance->get();
    ASSERT_NE(rate, nullptr);
    EXPECT_EQ(&rate->gameObject(), &page);
    ASSERT_EQ(rate->FillStars.size(), 5u);

    rate->Open();
    EXPECT_TRUE(page.activeSelf());
    // First round, two stars: the thank-you and feedback parts appear, and leaving by the close
    // button must not record a rating.
    EXPECT_TRUE(tap(page, "PopUp/Stars/Star2"));
    EXPECT_EQ(rate->tempStarCount, 2);
    EXPECT_TRUE(at(page, "PopUp/ThankYouBtn").activeSelf());
    EXPECT_TRUE(at(page, "PopUp/Feedback").activeSelf());
    EXPECT_TRUE(at(page, "PopUp/CloseButton").activeSelf());
    EXPECT_TRUE(tap(page, "PopUp/CloseButton"));
    EXPECT_FALSE(page.activeSelf());
    EXPECT_FALSE(engine::Settings::hasKey("IsRated"));

    rate->Open();
    // Second round, four stars: the fills must stop at the chosen star, so the fourth is lit and
    // the fifth is not.
    EXPECT_TRUE(tap(page, "PopUp/Stars/Star4"));
    EXPECT_TRUE(at(page, "PopUp/Stars/Star4/Fill").activeSelf());
    EXPECT_FALSE(at(page, "PopUp/Stars/Star5/Fill").activeSelf());
    EXPECT_TRUE(tap(page, "PopUp/RateBtn"));
    // Comparing the whole list shows that exactly one address was opened, and so none during the
    // two-star round.
    EXPECT_EQ(urls, std::vector<std::string>{"market://details?id=com.studio.vantoro"});
    EXPECT_EQ(engine::Settings::getString("IsRated"), "true");
    EXPECT_FALSE(page.activeSelf());

    // Third round: the dialog is opened again after a rating was stored, this time to leave
    // through the thank-you button, which must hide the page too.
    rate->Open();
    EXPECT_TRUE(tap(page, "PopUp/Stars/Star1"));
    EXPECT_TRUE(tap(page, "PopUp/ThankYouBtn"));
    EXPECT_FALSE(page.activeSelf());
}

}  // namespace

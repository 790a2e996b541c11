// The rate dialog: what Open shows and where the popup lands, the two star
// paths, lit stars that stay lit, the ways out and what each records, the
// developer's reply, and the success listeners from several threads.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "engine/device/application.h"
#include "engine/store/settings_store.h"
#include "engine/ui/rect_transform.h"
#include "kits/backend/analytics.h"
#include "progression/rate_page.h"
#include "services/ad_controller.h"
#include "tests/support/engine_test.h"

namespace {

using engine::GameObject;
using engine::Settings;
using testing_support::EngineTest;

// The fixture builds the whole dialog by hand, assigns every reference and then activates the
// root, after which the page publishes itself and hides. Tests go through Open, StarClick and one
// of the closing methods, and read the results from the objects, the store, the opened links and
// the analytics journal.
class RatePageTest : public EngineTest {
protected:
    RatePageTest() {
        engine::Application::setIdentifier("com.studio.vantoro");
        // Links are collected instead of opened, and returning true reports each one as opened, so
        // a test can compare the exact address.
        engine::Application::setUrlOpener([this](const std::string& url) {
            urls.push_back(url);
            return true;
        });
        root = &engine::createUIObject("RatePage");
        // The root stays inactive while the page is put together, so the page does not start with
        // its references still empty.
        root->setActive(false);
        page = &root->addComponent<RatePage>();
        popUp = &child("PopUp", root);
        page->PopUp = popUp;
        // The order matters: FillStars[0] is the first star, and a click on n lights the entries
        // from 0 to n - 1.
        for (int i = 0; i < 5; ++i) {
            stars.push_back(&child("Star" + std::to_string(i + 1), popUp));
            page->FillStars.emplace_back(*stars.back());
        }
        rateBtn = &child("RateBtn", popUp);
        thankYouBtn = &child("ThankYouBtn", popUp);
        feedback = &child("Feedback", popUp);
        closeBtn = &child("CloseButton", popUp);
        page->RateBtn = rateBtn;
        page->ThankYouBtn = thankYouBtn;
        page->feedBAckObj = feedback;
        page->closeButton = closeBtn;
        desc = &child("Desc", popUp).addComponent<engine::Text>();
        desc->text = "Do you like the game?";
        page->Desc = desc;
        answer = &child("DeveAnswer", popUp).addComponent<engine::Text>();
        // This marker text lets a test tell a reply that was put in from one that was left alone.
        answer->text = "authored";
        answer->gameObject().setActive(false);
        page->deveAnswer = answer;
        root->setActive(true);  // created: publishes itself and hides
    }
    GameObject& child(const std::string& name, GameObject* parent) {
        return engine::createUIObject(name, &parent->transform());
    }
    std::vector<bool> lit() const {
        std::vector<bool> out;
        for (auto* s : stars) out.push_back(s->activeSelf());
        return out;
    }
    // The count covers the log since it was last cleared, so tests clear it just before the click
    // they measure.
    int toasts() const { return log.count("Toast=Thank You, Please Rate in Google Play Store..!"); }
    // The journal keeps the order of the events, which lets the tests compare whole sequences of
    // clicks.
    std::vector<std::string> events() const {
        std::vector<std::string> out;
        for (const auto& e : kits::backend::Analytics::journal()) out.push_back(e.name);
        return out;
    }

    std::vector<std::string> urls;
    GameObject* root;
    RatePage* page;
    GameObject* popUp;
    std::vector<GameObject*> stars;
    GameObject *rateBtn, *thankYouBtn, *feedback, *closeBtn;
    engine::Text* desc;
    engine::Text* answer;
};

TEST_F(RatePageTest, CreationPublishesThePageAndHidesIt) {
    EXPECT_EQ(RatePage::instance->get(), page);
    EXPECT_FALSE(root->activeSelf());
}

TEST_F(RatePageTest, OpenShowsAFreshChoiceWithTheCloseButtonPerTheSettings) {
    for (bool needClose : {false, true}) {
        SCOPED_TRACE(needClose);
        AdController::needCloseOnRate = needClose;
        // Everything Open has to reset is switched on first. Objects that were already hidden
        // would pass the checks even if Open did nothing.
        for (auto* o : {stars[0], stars[4], rateBtn, thankYouBtn, feedback}) o->setActive(true);
        log.clear();
        page->Open();
        EXPECT_TRUE(root->activeSelf());
        EXPECT_EQ(closeBtn->activeSelf(), needClose);
        EXPECT_EQ(lit(), std::vector<bool>(5, false));
        EXPECT_FALSE(rateBtn->activeSelf());
        EXPECT_FALSE(thankYouBtn->activeSelf());
        EXPECT_FALSE(feedback->activeSelf());
        EXPECT_FALSE(answer->gameObject().activeSelf()) << "no \"feedback\" key: the reply stays hidden";
        EXPECT_EQ(desc->text, "Do you like the game?") << "an empty RateDesc keeps the authored text";
        EXPECT_TRUE(log.has(engine::LogLevel::Info, "Open rate"));
    }
}

TEST_F(RatePageTest, OpenUsesTheLiveDescriptionAndShowsTheReplyWhenFeedbackIsStored) {
    AdController::RateDesc = "Rate us five!";
    Settings::setInt("feedback", 100);
    // The feedback object is switched on so that Open can be seen hiding it: with the key stored,
    // the reply takes its place.
    feedback->setActive(true);
    page->Open();
    EXPECT_EQ(desc->text, "Rate us five!");
    EXPECT_TRUE(answer->gameObject().activeSelf());
    EXPECT_FALSE(feedback->activeSelf());
}

// Length is counted in UTF-16 units, and two are needed. Counting bytes would let the two-byte é
// through, and counting code points would reject the emoji, which is one code point but a
// surrogate pair in UTF-16.
TEST_F(RatePageTest, TheReplyNeedsAtLeastTwoCharacters) {
    struct Case {
        const char* reply;
        const char* shown;
    } cases[] = {
        {"", "authored"},
        {"k", "authored"},
        {"\xC3\xA9", "authored"},              // é: two bytes, one character
        {"ok", "ok"},
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},  // one emoji, two UTF-16 units
        {"Thanks, fixed in 1.2", "Thanks, fixed in 1.2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        // The text is put back for each case, because a short reply leaves whatever was there and
        // an earlier "ok" would otherwise remain.
        answer->text = "authored";
        AdController::replyFromDeve = c.reply;
        page->Open();
        EXPECT_EQ(answer->text, c.shown);
    }
}

TEST_F(RatePageTest, ThePopUpSlidesFromAboveAndIsInPlaceAfterFourTenths) {
    popUp->transform().setLocalPosition({30, -40, 0});  // authored anywhere: Open puts it at the centre
    page->Open();
    // Open itself moves the popup to its start, before any frame has run: x goes from 30 to 0, and
    // y to 1,000.
    EXPECT_EQ(popUp->transform().localPosition(), (engine::Vector3{0, 1000, 0}));
    float lowest = 1000;
    for (int frame = 0; frame < 23; ++frame) {
        step();
        // The lowest point is recorded on every frame because the spring dips below 0 only for a
        // while before it settles.
        lowest = std::min(lowest, popUp->transform().localPosition().y);
    }
    EXPECT_NE(popUp->transform().localPosition().y, 0) << "still settling a frame before";
    EXPECT_LT(lowest, 0) << "the spring passes its place";
    step();  // 24 frames of 1/60 s: 0.4 s
    // Exact equality is intended: the last frame sets the final position itself rather than coming
    // close to it.
    EXPECT_EQ(popUp->transform().localPosition(), (engine::Vector3{0, 0, 0}));
    // Another half second shows that the slide has ended and no longer moves the popup.
    step(30);
    EXPECT_EQ(popUp->transform().localPosition(), (engine::Vector3{0, 0, 0}));
}

TEST_F(RatePageTest, ThePopUpSlideRunsInGameTime) {
    page->Open();
    world().setTimeScale(0);
    // These 60 frames at time scale 0 use up none of the slide. Afterwards it still takes its full
    // 24 frames, as if it had just begun.
    step(60);
    EXPECT_EQ(popUp->transform().localPosition().y, 1000);
    world().setTimeScale(1);
    step(24);
    EXPECT_EQ(popUp->transform().localPosition().y, 0);
}

TEST_F(RatePageTest, ThreeStarsOrFewerOfferThanksFourOrMoreTheStore) {
    for (int n = 1; n <= 5; ++n) {
        SCOPED_TRACE(n);
        // With this setting off, Open leaves the close button hidden. Seeing it after one to three
        // stars therefore means StarClick turned it on.
        AdController::needCloseOnRate = false;
        // Opening again puts the stars out, which a click alone does not do, so every count starts
        // from an unlit row.
        page->Open();
        log.clear();
        page->StarClick(n);
        const bool high = n >= 4;
        EXPECT_EQ(page->tempStarCount, n);
        EXPECT_EQ(rateBtn->activeSelf(), high);
        EXPECT_EQ(thankYouBtn->activeSelf(), !high);
        EXPECT_EQ(feedback->activeSelf(), !high);
        EXPECT_EQ(closeBtn->activeSelf(), !high);
        EXPECT_EQ(toasts(), high ? 1 : 0);
        std::vector<bool> expected(5, false);
        for (int i = 0; i < n; ++i) expected[i] = true;
        EXPECT_EQ(lit(), expected);
        // Only the last event is compared, because the journal keeps growing over the five rounds.
        EXPECT_EQ(events().back(), std::to_string(n) + "Stars");
    }
}

// A click only lights stars and does not put any out, so the row shows the highest click since
// Open. The count and the choice between thanks and store follow the latest click instead, which
// is 2 here.
TEST_F(RatePageTest, FiveThenTwoLeavesAllFiveLitOnTheThanksPath) {
    page->Open();
    page->StarClick(5);
    page->StarClick(2);
    EXPECT_EQ(lit(), std::vector<bool>(5, true));
    EXPECT_EQ(page->tempStarCount, 2);
    EXPECT_FALSE(rateBtn->activeSelf());
    EXPECT_TRUE(thankYouBtn->activeSelf());
    EXPECT_EQ(events(), (std::vector<std::string>{"5Stars", "2Stars"}));
}

// The number is not clamped: it goes into the event name as given and picks the path by the same
// limit of four. Only the lighting is bounded by the list, so 9 lights five stars and 0 lights
// none.
TEST_F(RatePageTest, StarCountsOutsideTheStarsLightWhatThereIs) {
    page->Open();
    page->StarClick(0);
    EXPECT_EQ(lit(), std::vector<bool>(5, false));
    EXPECT_TRUE(thankYouBtn->activeSelf());
    page->StarClick(9);
    EXPECT_EQ(lit(), std::vector<bool>(5, true));
    EXPECT_TRUE(rateBtn->activeSelf());
    EXPECT_EQ(events(), (std::vector<std::string>{"0Stars", "9Stars"}));
}

// Both ways of closing leave the game unrated even after stars were chosen: no key, no call to the
// listener and no link. The star click still sends its own analytics event.
TEST_F(RatePageTest, ClosingRecordsNothing) {
    int told = 0;
    RatePage::RateSuccessCallBack.subscribe([&] { ++told; });
    page->Open();
    page->StarClick(2);
    page->justClose();
    EXPECT_FALSE(root->activeSelf());
    page->Open();
    page->Close();
    EXPECT_FALSE(root->activeSelf());
    EXPECT_FALSE(Settings::hasKey("IsRated"));
    EXPECT_EQ(told, 0);
    EXPECT_TRUE(urls.empty());
}

TEST_F(RatePageTest, ThanksAndRateMarkTheGameRatedAndTellListenersInOrder) {
    std::vector<std::string> calls;
    RatePage::RateSuccessCallBack.subscribe([&] { calls.push_back("first"); });
    RatePage::RateSuccessCallBack.subscribe([&] { calls.push_back("second"); });

    page->Open();
    page->StarClick(3);
    page->ThankYouClick();
    EXPECT_EQ(Settings::getString("IsRated"), "true");
    EXPECT_FALSE(root->activeSelf());
    EXPECT_TRUE(urls.empty()) << "thanks opens no store";
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));

    // The key from the thanks path is removed so that the next check proves RateClick writes it as
    // well.
    Settings::remove("IsRated");
    page->Open();
    page->StarClick(5);
    page->RateClick();
    EXPECT_EQ(Settings::getString("IsRated"), "true");
    EXPECT_FALSE(root->activeSelf());
    // The link is built from the application identifier set in the fixture, and it is the only
    // one, since thanks opened none.
    EXPECT_EQ(urls, std::vector<std::string>{"market://details?id=com.studio.vantoro"});
    // The listeners stay subscribed after being called, so the second way out reaches both again,
    // in the order they were added.
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second", "first", "second"}));
}

TEST_F(RatePageTest, WithNoListenerTheWaysOutOnlyRecordAndClose) {
    page->Open();
    page->ThankYouClick();
    EXPECT_EQ(Settings::getString("IsRated"), "true");
    EXPECT_FALSE(root->activeSelf());
    page->Open();
    page->RateClick();
    EXPECT_FALSE(root->activeSelf());
    // Only RateClick opens the store, so two ways out leave a single link.
    EXPECT_EQ(urls.size(), 1u);
}

TEST_F(RatePageTest, ButtonsAndScriptsReachTheOperationsByName) {
    page->Open();
    // Arguments arrive as text and are converted for the operation. Text that is not a number
    // makes the call return false and log what it got, while RateClick takes no argument at all.
    EXPECT_TRUE(page->callOperation("StarClick", "4"));
    EXPECT_TRUE(rateBtn->activeSelf());
    EXPECT_FALSE(page->callOperation("StarClick", "four"));
    EXPECT_TRUE(log.contains("expects a number, got 'four'"));
    EXPECT_TRUE(page->callOperation("RateClick"));
    EXPECT_EQ(Settings::getString("IsRated"), "true");
}

// These tests use the event without a page, most of them on an event of their own. The engine
// fixture is still the base, because the last test needs the process state it manages.
class RateSuccessEventTest : public EngineTest {};

TEST_F(RateSuccessEventTest, ListenersMayLeaveWhileTheEventRuns) {
    RateSuccessEvent event;
    std::vector<int> calls;
    // The first listener needs the second one's id before that id exists, so it captures this
    // variable by reference and reads it only when called.
    RateSuccessEvent::Subscription second = 0;
    event.subscribe([&] {
        calls.push_back(1);
        // A raise works on the listeners present when it began. The second one is removed here but
        // is still called this time, and the one added on the next line waits for the next raise.
        event.unsubscribe(second);
        event.subscribe([&] { calls.push_back(3); });
    });
    second = event.subscribe([&] { calls.push_back(2); });
    event.raise();
    EXPECT_EQ(calls, (std::vector<int>{1, 2})) << "the listeners at the start of the raise are called";
    calls.clear();
    // The second raise calls 1 and the 3 added before. It also adds another 3, which again waits,
    // so the result is {1, 3} and not {1, 3, 3}.
    event.raise();
    EXPECT_EQ(calls, (std::vector<int>{1, 3}));
    // Removing an id that is already gone returns false and changes nothing.
    EXPECT_FALSE(event.unsubscribe(second));
    // An empty listener is not added, and the 0 returned stands for no subscription.
    EXPECT_EQ(event.subscribe(nullptr), 0u);
}

TEST_F(RateSuccessEventTest, SubscriptionsFromManyThreadsKeepEachThreadsOrder) {
    RateSuccessEvent event;
    constexpr int kThreads = 8, kEach = 200;
    // No lock is needed here: the listeners run only inside raise, which this thread calls after
    // all the others have been joined.
    std::vector<std::pair<int, int>> calls;  // (thread, index), written on this thread only
    std::vector<std::thread> threads;
    // The threads spin until this turns true, so that none finishes its work before the others
    // have started.
    std::atomic<bool> go{false};
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            while (!go) std::this_thread::yield();
            for (int i = 0; i < kEach; ++i) {
                // The thread and index are captured by value because the listener runs long after
                // the loop that made it has ended.
                auto id = event.subscribe([&calls, t, i] { calls.emplace_back(t, i); });
                if (i % 2 == 1) event.unsubscribe(id);  // odd ones leave again at once
            }
        });
    go = true;
    for (auto& th : threads) th.join();
    // Each thread keeps its 100 even indices out of 200, so 8 threads leave 800 listeners.
    EXPECT_EQ(event.listenerCount(), static_cast<std::size_t>(kThreads * kEach / 2));
    event.raise();
    ASSERT_EQ(calls.size(), static_cast<std::size_t>(kThreads * kEach / 2));
    // Starting at -1 lets index 0 pass as the first call of its thread.
    std::vector<int> last(kThreads, -1);
    for (auto [t, i] : calls) {
        EXPECT_EQ(i % 2, 0);
        // Order is promised only within a thread: its indices must rise, while calls from
        // different threads may be mixed in any way.
        EXPECT_GT(i, last[t]) << "thread " << t << " out of order";
        last[t] = i;
    }
}

TEST_F(RateSuccessEventTest, AFreshProcessHasNoListeners) {
    RatePage::RateSuccessCallBack.subscribe([] {});
    // The event is static and would carry its listeners into later tests. This check makes sure
    // there is one to lose before the reset removes it.
    EXPECT_TRUE(RatePage::RateSuccessCallBack.hasListeners());
    testing_support::resetProcessState();
    EXPECT_FALSE(RatePage::RateSuccessCallBack.hasListeners());
}

}  // namespace

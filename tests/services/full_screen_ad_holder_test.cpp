// Both network A holders through one life each: a failed first load, a fresh
// load, a show closed by the player, the next ad 10 s later taken down without
// a close, and the holder's end, each event with its own holder's line.

#include "services/full_screen_ad_holder.h"

#include <gtest/gtest.h>

#include <functional>

#include "kits/ads/ad_screen.h"
#include "services/ad_controller.h"
#include "tests/services/ad_fixture.h"

namespace {

using engine::LogLevel;
using kits::ads::AdScreen;
using kits::ads::Simulation;

// One test body runs once for each row of a table, and the row supplies whatever differs between
// the two holders: how to find, load and show it, how to reach the ad it holds, and the log lines
// it must write. The body is one continuous life, so each stage starts from the state the last one
// left and the stages cannot be reordered. Outcomes are forced before the load they are meant for.
// The log is cleared between stages, so that a line found belongs to the event just caused.
struct Holder {
    const char* name;
    kits::ads::Format format;
    std::function<FullScreenAdHolder&()> find;
    std::function<void(FullScreenAdHolder&)> load;
    std::function<bool(FullScreenAdHolder&)> show;
    std::function<kits::ads::FullScreenAd*()> held;
    FullScreenAdHolder::Lines lines;
};

// The lambdas look the holder up through mee when they are called, not when this table is built,
// because the holders exist only after wakeAds(). Load and show have different names in the two
// classes, hence the casts down from the shared base. The name doubles as the journal's format
// name in the dispose counts, and the texts follow the order of the fields in Lines.
const Holder kHolders[] = {
    {"interstitial", kits::ads::Format::Interstitial, []() -> FullScreenAdHolder& { return *InterstitialAdScene::mee->get(); },
     [](FullScreenAdHolder& h) { static_cast<InterstitialAdScene&>(h).LoadInterstitial(); },
     [](FullScreenAdHolder& h) { return static_cast<InterstitialAdScene&>(h).ShowInterstitial(); },
     [] { return static_cast<kits::ads::FullScreenAd*>(InterstitialAdScene::mee->get()->interstitialAd.get()); },
     {"Interstitial ad loaded.", "Interstitial ad failed to load with error: ", "Interstitial ad logged impression.",
      "Interstitial ad clicked.", "Interstitial ad did close.",
      {"Interstitial activity destroyed without being closed first.", "Game should resume."},
      "InterstitialAdTest was destroyed!"}},
    {"rewarded", kits::ads::Format::Rewarded, []() -> FullScreenAdHolder& { return *RewardedVideoAdScene::mee->get(); },
     [](FullScreenAdHolder& h) { static_cast<RewardedVideoAdScene&>(h).LoadRewardedVideo(); },
     [](FullScreenAdHolder& h) { return static_cast<RewardedVideoAdScene&>(h).ShowRewardedVideo(); },
     [] { return static_cast<kits::ads::FullScreenAd*>(RewardedVideoAdScene::mee->get()->rewardedVideoAd.get()); },
     {"RewardedVideo ad loaded.", "RewardedVideo ad failed to load with error: ", "RewardedVideo ad logged impression.",
      "RewardedVideo ad clicked.", "Rewarded video ad did close.",
      {"Rewarded video activity destroyed without being closed first.",
       "Game should resume. User should not get a reward."},
      "RewardedVideoAdTest was destroyed!"}},
};

// GoogleTest finds this by argument lookup and prints the row's name in its messages instead of
// the raw bytes of the struct.
void PrintTo(const Holder& holder, std::ostream* out) { *out << holder.name; }

// The fixture already is a GoogleTest test, so it takes only the parameter interface;
// TestWithParam would add a second Test base.
class FullScreenAdHolderTest : public AdObjectTest, public testing::WithParamInterface<Holder> {};

TEST_P(FullScreenAdHolderTest, EachEventSaysItsHoldersLine) {
    const Holder& row = GetParam();
    const auto& lines = row.lines;
    // Forced before waking, since waking the object is what starts the first load.
    Simulation::force(row.format, {kits::ads::ForcedOutcome::Kind::Fail, "No Fill"});
    wakeAds(false);
    FullScreenAdHolder& holder = row.find();
    EXPECT_TRUE(log.has(LogLevel::Info, std::string(lines.failed) + "No Fill"));
    EXPECT_FALSE(log.has(LogLevel::Info, lines.loaded));
    EXPECT_FALSE(row.show(holder)) << "nothing loaded";

    log.clear();
    Simulation::force(row.format, {kits::ads::ForcedOutcome::Kind::Fill, ""});
    row.load(holder);
    advance(2);
    EXPECT_TRUE(log.has(LogLevel::Info, lines.loaded));
    EXPECT_TRUE(holder.isLoaded);

    log.clear();
    ASSERT_TRUE(row.show(holder));
    // Cleared by the show itself, before any frame runs, while the impression line is looked for
    // after a step.
    EXPECT_FALSE(holder.isLoaded);
    step();
    EXPECT_TRUE(log.has(LogLevel::Info, lines.impression));
    ASSERT_TRUE(AdScreen::closeFullScreen());
    step();
    EXPECT_TRUE(log.has(LogLevel::Info, lines.closed));
    EXPECT_TRUE(holder.didClose);
    ASSERT_TRUE(row.held());
    EXPECT_TRUE(row.held()->isDisposed()) << "a closed ad is disposed and kept until the next load";
    EXPECT_FALSE(log.contains("without being closed first")) << "closed first";
    EXPECT_EQ(log.count(lines.loaded), 0);

    // Nothing in the test asks for this load: the holder makes it itself, and 10.5 s carries the
    // clock past its 10 s wait. The new load also resets didClose.
    advance(10.5);
    EXPECT_EQ(log.count(lines.loaded), 1) << "the next ad 10 s after the show";
    EXPECT_FALSE(holder.didClose);
    log.clear();
    ASSERT_TRUE(row.show(holder));
    step();
    ASSERT_TRUE(AdScreen::destroyFullScreenActivity());
    step();
    EXPECT_TRUE(log.has(LogLevel::Info, lines.destroyedBeforeClose[0]));
    EXPECT_TRUE(log.has(LogLevel::Info, lines.destroyedBeforeClose[1]));
    EXPECT_FALSE(log.has(LogLevel::Info, lines.closed));

    // The closed first ad has already left a dispose entry, so the end is measured as a
    // difference: exactly one more.
    const auto disposes = kits::ads::Journal::find("A", row.name, "dispose").size();
    log.clear();
    holder.gameObject().destroy();
    step();
    EXPECT_TRUE(log.has(LogLevel::Info, lines.destroyed));
    // The text is the part both holders' lines share, so a second holder going down would raise
    // the count to 2.
    EXPECT_EQ(log.count("was destroyed!"), 1) << "only this holder went";
    EXPECT_EQ(kits::ads::Journal::find("A", row.name, "dispose").size(), disposes + 1) << "its ad goes with it";
}

// The row's name becomes the end of the test's name, so it may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(BothHolders, FullScreenAdHolderTest, testing::ValuesIn(kHolders),
                         [](const testing::TestParamInfo<Holder>& info) { return std::string(info.param.name); });

}  // namespace

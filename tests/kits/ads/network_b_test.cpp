// Ad network B, simulated: readiness after the start, the shown video on the
// screen until its time or the close control, forced placements.

#include <gtest/gtest.h>

#include "kits/ads/ad_screen.h"
#include "kits/ads/network_b.h"
#include "kits/ads/simulation.h"
#include "tests/support/engine_test.h"

namespace {

using namespace kits::ads;

// Follows the placements of a simulated video network from start through readiness, showing and
// closing, and checks how deployment JSON becomes simulation settings. Initialize begins the wait
// for readiness, Show puts a ready placement on AdScreen, and the placement then has to become
// ready again. Forcing a placement through Simulation overrides that wait. The settings test needs
// no engine fixture, since it parses strings into local objects.
class NetworkB : public testing_support::EngineTest {};

TEST_F(NetworkB, PlacementsGetReadyAfterTheStartAndAgainAfterEachShow) {
    EXPECT_FALSE(AdNetworkB::IsReady("video")) << "not started";
    AdNetworkB::Initialize("42");
    world().setTimeScale(0);  // it counts unscaled time
    EXPECT_FALSE(AdNetworkB::IsReady("video"));
    advance(Simulation::settings().video.readyAfter + 0.05);
    EXPECT_TRUE(AdNetworkB::IsReady("video"));
    EXPECT_TRUE(AdNetworkB::IsReady("rewardedVideo"));
    EXPECT_FALSE(AdNetworkB::IsReady("banner")) << "no such placement";

    AdNetworkB::Show("video");
    ASSERT_TRUE(AdScreen::fullScreen());
    EXPECT_EQ(AdScreen::fullScreen()->kind, "video");
    EXPECT_FALSE(AdNetworkB::IsReady("video")) << "while it is on the screen";
    advance(Simulation::settings().closeAfter + 0.05);
    EXPECT_FALSE(AdScreen::fullScreen()) << "closed after its time";
    // The advance before this one overran the close by 0.05 s, so even a wait counted from the
    // close is over by the end of this one.
    advance(Simulation::settings().video.readyAfter);
    EXPECT_TRUE(AdNetworkB::IsReady("video"));
}

TEST_F(NetworkB, ForcedPlacementsAndRefusedShows) {
    AdNetworkB::Initialize("42");
    advance(2);
    // The result tells whether the placement exists: true for rewardedVideo, false for the unknown
    // banner. Forcing false withdraws a placement that the two seconds above had made ready.
    ASSERT_TRUE(Simulation::forcePlacement("rewardedVideo", false));
    EXPECT_FALSE(Simulation::forcePlacement("banner", true));
    EXPECT_FALSE(AdNetworkB::IsReady("rewardedVideo"));
    AdNetworkB::Show("rewardedVideo");
    EXPECT_FALSE(AdScreen::fullScreen()) << "an unready placement shows nothing";
    // A refused show raises no error; the newest journal entry is where the reason can be read.
    EXPECT_EQ(Journal::find("B", "rewardedVideo", "show").back().detail, "refused: not ready");

    AdNetworkB::Show("video");
    EXPECT_TRUE(AdScreen::closeFullScreen());
    EXPECT_FALSE(AdScreen::fullScreen());
    // The video has just been shown and closed, so without forcing it would still be waiting.
    Simulation::forcePlacement("video", true);
    EXPECT_TRUE(AdNetworkB::IsReady("video")) << "forced ready skips the wait";
}

TEST(AdSimulationSettings, DeploymentValuesAreReadAndBadOnesNamed) {
    struct Case {
        const char* json;
        bool ok;
        const char* error;
    };
    // The error texts are matched as substrings, so a message may say more as long as it names the
    // path of the bad key. The first entry shows that leaving out adSimulation altogether is
    // valid.
    const Case cases[] = {
        {R"({"applicationIdentifier": "x"})", true, ""},
        {R"({"adSimulation": {"A": {"banner": {"fillRate": 0.25, "latency": 2, "failure": "Timeout"}, "closeAfter": 3},
             "B": {"video": {"ready": false, "readyAfter": 4}}}})", true, ""},
        {R"({"adSimulation": {"A": {"banner": {"fillRate": 1.5}}}})", false, "adSimulation.A.banner.fillRate"},
        {R"({"adSimulation": {"A": {"interstitial": {"latency": "soon"}}}})", false, "adSimulation.A.interstitial.latency"},
        {R"({"adSimulation": {"B": {"video": {"ready": "yes"}}}})", false, "adSimulation.B.video.ready"},
        {R"({"adSimulation": []})", false, "adSimulation expects an object"},
        {"not json", false, "not a JSON object"},
    };
    for (const Case& c : cases) {
        SimulationSettings s;
        std::string error;
        EXPECT_EQ(Simulation::parseDeployment(c.json, s, error), c.ok) << c.json;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        if (!c.ok) {
            // A refused file must not be half applied: with a fillRate of 1.5 the parse fails and
            // the default of 1.0 stays.
            EXPECT_EQ(s.banner.fillRate, 1.0) << "left untouched";
        }
    }
    SimulationSettings s;
    std::string error;
    // Picks the full example by its position, so a case inserted before it would break the checks
    // below.
    ASSERT_TRUE(Simulation::parseDeployment(cases[1].json, s, error));
    EXPECT_EQ(s.banner.fillRate, 0.25);
    EXPECT_EQ(s.banner.failure, "Timeout");
    EXPECT_EQ(s.closeAfter, 3);
    EXPECT_FALSE(s.video.ready);
    EXPECT_EQ(s.video.readyAfter, 4);
    EXPECT_EQ(s.interstitial.fillRate, 1.0) << "keys left out keep their defaults";
}

}  // namespace

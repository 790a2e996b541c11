// Where the quality level comes from: the command line (stored), the stored
// setting (followed when it changes), or the first frames' time (stored once
// picked); a stored value that is no level is reported and changes nothing.

#include <gtest/gtest.h>

#include "app/quality_choice.h"
#include "engine/render/render_quality.h"
#include "engine/store/settings_store.h"
#include "progression/user_settings.h"
#include "tests/support/engine_test.h"

namespace {

using app::QualityChoice;
using engine::Quality;

class QualityChoiceTest : public testing_support::EngineTest {
protected:
    Quality inForce() { return world().subsystem<engine::RenderQuality>().level(); }
    std::string stored() { return engine::Settings::getString(user_settings::kQuality, "(none)"); }
};

TEST_F(QualityChoiceTest, TheCommandLineWinsAndIsStored) {
    engine::Settings::setString(user_settings::kQuality, "high");
    QualityChoice choice(Quality::Low, true);
    choice.start(world());
    EXPECT_EQ(inForce(), Quality::Low);
    EXPECT_EQ(stored(), "low");
    for (int i = 0; i < 100; ++i) choice.reportFrame(world(), 0.001);
    EXPECT_EQ(inForce(), Quality::Low) << "no pick over a forced level";
}

TEST_F(QualityChoiceTest, AStoredLevelIsUsedAndAChangeIsFollowed) {
    engine::Settings::setString(user_settings::kQuality, "medium");
    QualityChoice choice(std::nullopt, true);
    choice.start(world());
    EXPECT_EQ(inForce(), Quality::Medium);
    EXPECT_STREQ(choice.source(), "stored");
    engine::Settings::setString(user_settings::kQuality, "low");  // the settings page or the overlay
    choice.update(world());
    EXPECT_EQ(inForce(), Quality::Low);
    engine::Settings::setString(user_settings::kQuality, "potato");
    choice.update(world());
    EXPECT_EQ(inForce(), Quality::Low) << "a bad value changes nothing";
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "'potato' is not low, medium or high"));
    EXPECT_EQ(stored(), "potato") << "and is not overwritten behind the player's back";
}

TEST_F(QualityChoiceTest, WithNothingStoredTheWindowPicksFromItsFirstFramesAndStoresIt) {
    const struct {
        double drawSeconds;
        Quality picked;
    } cases[] = {{0.004, Quality::High}, {0.012, Quality::Medium}, {0.030, Quality::Low}};
    for (const auto& c : cases) {
        engine::Settings::remove(user_settings::kQuality);
        QualityChoice choice(std::nullopt, true);
        choice.start(world());
        EXPECT_EQ(inForce(), Quality::Medium) << "measured from the middle";
        EXPECT_STREQ(choice.source(), "measuring");
        // The first frames load the scene: slow ones there do not count.
        for (int i = 0; i < QualityChoice::kSkippedFrames; ++i) choice.reportFrame(world(), 0.5);
        for (int i = 0; i < QualityChoice::kMeasuredFrames - 1; ++i) choice.reportFrame(world(), c.drawSeconds);
        EXPECT_EQ(stored(), "(none)") << "not before the last measured frame";
        choice.reportFrame(world(), c.drawSeconds);
        EXPECT_EQ(inForce(), c.picked) << c.drawSeconds;
        EXPECT_EQ(stored(), std::string(engine::qualityName(c.picked)));
    }
}

TEST_F(QualityChoiceTest, ThePagePicksTheSameWayAndAFrameItCannotKeepUpWithCountsAtItsLength) {
    // In a browser the drawing call returns before the GL has drawn: only the frame's
    // length shows a picture that misses the display's rate.
    const struct {
        double drawSeconds, frameSeconds;
        Quality picked;
    } cases[] = {{0.004, 1.0 / 60, Quality::High},   // quick drawing, every frame on time
                 {0.012, 1.0 / 60, Quality::Medium},
                 {0.004, 1.0 / 30, Quality::Low},    // quick calls, but every other picture missed
                 {0.030, 1.0 / 30, Quality::Low}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.drawSeconds << " s drawn, " << c.frameSeconds << " s a frame");
        engine::Settings::remove(user_settings::kQuality);
        QualityChoice choice(std::nullopt, true);
        choice.start(world());
        for (int i = 0; i < QualityChoice::kSkippedFrames; ++i) choice.reportPageFrame(world(), 0.5, 2.0);
        for (int i = 0; i < QualityChoice::kMeasuredFrames; ++i)
            choice.reportPageFrame(world(), c.drawSeconds, c.frameSeconds);
        EXPECT_EQ(inForce(), c.picked);
        EXPECT_EQ(stored(), std::string(engine::qualityName(c.picked)));
        EXPECT_STREQ(choice.source(), "picked");
    }
}

TEST_F(QualityChoiceTest, HeadlessWithNothingStoredDrawsAtTheDefaultAndStoresNothing) {
    QualityChoice choice(std::nullopt, false);
    choice.start(world());
    EXPECT_EQ(inForce(), *engine::parseQuality(user_settings::kQualityDefault));
    for (int i = 0; i < 100; ++i) choice.reportFrame(world(), 0.05);
    EXPECT_EQ(stored(), "(none)");
    engine::Settings::setString(user_settings::kQuality, "Loud");
    QualityChoice again(std::nullopt, false);
    again.start(world());
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "'Loud' is not low, medium or high"));
}

}  // namespace

// The label pass records what was drawn with the colour the style had at that
// moment; the skin finds styles by name and survives a typo.

#include "engine/ui/gui.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/engine_test.h"

using engine::Color;
using engine::GUI;
using engine::GUISkin;
using engine::LabelDraw;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// The skin and the label records are static state shared by the whole process, so the fixture
// resets them on both sides of a case: before, to drop what earlier tests left, and after, to
// leave nothing behind. The captured log lets a case count error lines.
class GuiTest : public ::testing::Test {
protected:
    GuiTest() { testing_support::resetProcessState(); }
    ~GuiTest() override { testing_support::resetProcessState(); }
    engine::LogCapture log;
};

TEST_F(GuiTest, LabelsRecordTheStyleColourAtDrawTime) {
    const Color red{1, 0, 0, 1}, blue{0, 0, 1, 1};
    GUI::skin().addStyle("score").normal.textColor = red;
    GUI::Label({1, 2, 3, 4}, "10", "score");
    // The style is changed between two draws; the first record must still hold red, so a record
    // needs its own copy of the colour and not a reference to the style.
    GUI::skin().getStyle("score").normal.textColor = blue;
    GUI::Label({5, 6, 7, 8}, "20", "score");
    // Without a style name the draw is recorded under "label", which is white in the default skin.
    GUI::Label({0, 0, 1, 1}, "plain");

    EXPECT_THAT(GUI::labelDraws(), ElementsAre(LabelDraw{{1, 2, 3, 4}, "10", "score", red},
                                               LabelDraw{{5, 6, 7, 8}, "20", "score", blue},
                                               LabelDraw{{0, 0, 1, 1}, "plain", "label", Color::white()}));
    std::vector<LabelDraw> taken = GUI::takeLabelDraws();
    EXPECT_EQ(taken.size(), 3u);
    EXPECT_THAT(GUI::labelDraws(), IsEmpty()) << "the player takes them once a frame";
}

TEST_F(GuiTest, AMissingStyleFallsBackToNoneWithOneErrorLinePerName) {
    GUI::Label({}, "a", "hud");
    GUI::Label({}, "b", "hud");
    GUI::Label({}, "c", "menu");
    EXPECT_EQ(GUI::labelDraws().size(), 3u);
    // The record carries the name of the style really used, not the one asked for.
    EXPECT_EQ(GUI::labelDraws()[0].style, "none");
    // Two draws asked for "hud" but one line is expected, so a typo drawn every frame does not
    // flood the log.
    EXPECT_EQ(log.count("GUI: skin \"default\" has no style \"hud\"; using \"none\""), 1);
    EXPECT_EQ(log.count("has no style \"menu\""), 1);
    EXPECT_EQ(GUI::skin().findStyle("hud"), nullptr) << "a lookup adds nothing";
}

TEST_F(GuiTest, SkinStylesKeepTheirPlaceAsMoreAreAdded) {
    GUISkin skin("game");
    engine::GUIStyle& first = skin.addStyle("first");
    // A hundred additions would make a plain growing array move its elements and leave the
    // reference to the first style dangling; comparing addresses catches that.
    for (int i = 0; i < 100; ++i) skin.addStyle("s" + std::to_string(i));
    EXPECT_EQ(&skin.getStyle("first"), &first);
    EXPECT_EQ(&skin.addStyle("first"), &first) << "adding an existing name returns it";
    GUI::setSkin(std::move(skin));
    EXPECT_EQ(GUI::skin().name(), "game");
}

TEST_F(GuiTest, SkinAndRecordsStartFreshInEveryCase) {
    GUI::setSkin(GUISkin("custom"));
    GUI::Label({}, "x");
    // The reset is called in mid-case, so its effect on a replaced skin and a pending record can
    // be seen directly.
    testing_support::resetProcessState();
    EXPECT_EQ(GUI::skin().name(), "default");
    EXPECT_THAT(GUI::labelDraws(), IsEmpty());
}

}  // namespace

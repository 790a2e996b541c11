// Time-stamped log lines, renderer switches and outlined labels, on the
// engine's deterministic clock and a fresh world per case.

#include <cmath>
#include <limits>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/ui/gui.h"
#include "engine/render/renderer.h"
#include "platform/utils_kv.h"
#include "tests/support/engine_test.h"

using engine::Color;
using engine::GameObject;
using engine::LabelDraw;
using engine::Rect;
using ::testing::ElementsAre;

namespace {

// The text carries the fewest digits that still read back as the same double, so 0.1f widened to
// double shows all of 0.10000000149011612. The exponent form starts below 0.0001 on the small
// side. On the large side, 1e15 becomes 1E+15 while 1234567890123456.0, just as long but with
// sixteen significant digits, stays plain. An exponent has a sign and at least two digits.
TEST(UtilsKvFormat, DoublesUseTheShortestRoundTripInTheGeneralFormat) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {2.5, "2.5"},
        {0, "0"},
        {-0.0, "-0"},
        {static_cast<double>(0.1f), "0.10000000149011612"},
        {100, "100"},
        {123456789012345.0, "123456789012345"},
        {1e15, "1E+15"},
        {1234567890123456.0, "1234567890123456"},  // as many digits as the value has: still plain
        {1.5e300, "1.5E+300"},
        {0.0001, "0.0001"},
        {0.00001, "1E-05"},
        {-0.000012, "-1.2E-05"},
        {std::numeric_limits<double>::quiet_NaN(), "NaN"},
        {std::numeric_limits<double>::infinity(), "Infinity"},
        {-std::numeric_limits<double>::infinity(), "-Infinity"},
    };
    // Comparing texts lets two rows be checked that numbers could not: NaN equals nothing, itself
    // included, and -0.0 compares equal to 0.
    for (const auto& c : cases) EXPECT_EQ(kvnum::generalText(c.value), c.text);
}

// The argument type picks the precision: as a float 0.1f gives "0.1", while the same value as a
// double gives seventeen digits. The plain form ends earlier than for doubles, since 1e7f already
// becomes 1E+07, yet 16777216 needs all its eight digits and stays plain.
TEST(UtilsKvFormat, FloatsUseTheShortestRoundTripOfAFloat) {
    const struct {
        float value;
        const char* text;
    } cases[] = {
        {0.1f, "0.1"},          {2.5f, "2.5"},           {-3.75f, "-3.75"},     {1234567, "1234567"},
        {1e7f, "1E+07"},        {16777216, "16777216"},  {0.0001f, "0.0001"},   {1e-5f, "1E-05"},
        {3.4028235e38f, "3.4028235E+38"}, {-0.0f, "-0"},  {1.0f / 3, "0.33333334"},
    };
    for (const auto& c : cases) EXPECT_EQ(kvnum::generalText(c.value), c.text);
}

class UtilsKvDiagnosticsTest : public testing_support::EngineTest {
protected:
    // Keeps the Info lines in logging order and drops the other levels, so a test can compare the
    // whole list exactly without lines of another level shifting it.
    std::vector<std::string> infoLines() const {
        std::vector<std::string> out;
        for (const auto& line : log.lines())
            if (line.level == engine::LogLevel::Info) out.push_back(line.text);
        return out;
    }
};

// Each line is the stamp, " : " and the value. The stamp is formatted as a double and the value by
// its own type, so one line can show 2.5999999046325684 next to a short -1E-05.
TEST_F(UtilsKvDiagnosticsTest, LogStampsTheClockAsAFloatWidenedToDouble) {
    Utils_kv::Log("boot");
    // The cast gives the null a type to choose the overload by. A null text logs as empty, and the
    // stamp and separator stay.
    Utils_kv::Log(static_cast<const char*>(nullptr));
    step(1, 2.5);
    Utils_kv::Log(true);
    Utils_kv::Log(false);
    Utils_kv::Log(0.1f);
    Utils_kv::Log(std::string("text"));
    // The clock now stands at 2.5 + 0.1. The float nearest to 2.6 is 2.5999999046325684 once
    // widened, which is the stamp expected below; a stamp taken straight from a double would read
    // differently.
    step(1, 0.1);
    Utils_kv::Log(-1e-5f);
    EXPECT_THAT(infoLines(), ElementsAre("0 : boot", "0 : ", "2.5 : True", "2.5 : False", "2.5 : 0.1", "2.5 : text",
                                         "2.5999999046325684 : -1E-05"));
}

// root
// ├── a (renderer)
// │   ├── a1 (renderer)
// │   └── a2 (renderer)
// ├── b (renderer)
// │   └── b1 (renderer)
// └── c (renderer)
class RendererSwitchTest : public UtilsKvDiagnosticsTest {
protected:
    // Creation order is sibling order, and the walks under test follow it: a, b, c below root. The
    // fixture keeps only addresses and deletes nothing. This runs before any SetUp, so the base
    // class constructor must leave the world ready for use.
    RendererSwitchTest() {
        root = &make("root", nullptr);
        a = &make("a", root);
        a1 = &make("a1", a);
        a2 = &make("a2", a);
        b = &make("b", root);
        b1 = &make("b1", b);
        c = &make("c", root);
    }

    // A null parent makes a top-level object. Passing false for withRenderer makes the gap that
    // stops a walk.
    GameObject& make(const char* name, GameObject* parent, bool withRenderer = true) {
        GameObject& o = GameObject::create(name, parent ? &parent->transform() : nullptr);
        if (withRenderer) o.addComponent<engine::Renderer>();
        return o;
    }
    // Needs an object that has a Renderer, so states() lists the seven built by the constructor
    // and not the bare ones a test adds.
    static bool on(GameObject* o) { return o->getComponent<engine::Renderer>()->enabled(); }
    std::vector<bool> states() const {
        std::vector<bool> out;
        for (GameObject* o : {root, a, a1, a2, b, b1, c}) out.push_back(on(o));
        return out;
    }

    GameObject *root, *a, *a1, *a2, *b, *b1, *c;
};

// One level only: root itself and the grandchildren a1, a2 and b1 keep their state. The last call
// shows the same from the other end, as c stays on when it is the object passed.
TEST_F(RendererSwitchTest, RendererEnableSwitchesChildrenOnly) {
    Utils_kv::rendererEnable(*root, false);
    //                       root  a      a1    a2    b      b1    c
    EXPECT_THAT(states(), ElementsAre(true, false, true, true, false, true, false));
    Utils_kv::rendererEnable(*root, true);
    EXPECT_THAT(states(), ElementsAre(true, true, true, true, true, true, true));
    Utils_kv::rendererEnable(*c, false);  // no children: nothing to do
    EXPECT_THAT(states(), ElementsAre(true, true, true, true, true, true, true));
}

// Exactly two levels down: a1, a2 and b1 go off, while their parents a and b, and c with no
// children, stay on.
TEST_F(RendererSwitchTest, RendererLevel2EnableSwitchesGrandchildrenOnly) {
    Utils_kv::rendererLevel2Enable(*root, false);
    EXPECT_THAT(states(), ElementsAre(true, true, false, false, true, false, true));
}

TEST_F(RendererSwitchTest, AChildWithoutRendererStopsTheWalkAfterTheEarlierOnes) {
    make("bare", root, false);
    // Children now: a, b, c, bare; put bare between b and c.
    c->transform().setParent(nullptr);
    // Attaching c again puts it last, so the order becomes a, b, bare, c. Without this, c would be
    // switched before the walk met bare, and the test could not show that the walk stops there.
    c->transform().setParent(&root->transform());
    // Caught by hand because the exception's fields and message are checked as well as its type.
    // Switches made before the throw are not rolled back, which the states after the block
    // confirm.
    try {
        Utils_kv::rendererEnable(*root, false);
        FAIL() << "no error";
    } catch (const engine::MissingComponentException& e) {
        EXPECT_EQ(e.component(), "Renderer");
        EXPECT_EQ(e.objectName(), "bare");
        EXPECT_STREQ(e.what(), "missing component: \"bare\" has no Renderer");
    }
    EXPECT_THAT(states(), ElementsAre(true, false, true, true, false, true, true)) << "a and b switched, c not";
}

TEST_F(RendererSwitchTest, AGrandchildWithoutRendererStopsTheWalkToo) {
    // a3 joins a's children after a1 and a2, so both are switched off before the throw. The throw
    // also ends the walk over root's children, which leaves b1 on.
    make("a3", a, false);
    EXPECT_THROW(Utils_kv::rendererLevel2Enable(*root, false), engine::MissingComponentException);
    EXPECT_THAT(states(), ElementsAre(true, true, false, false, true, true, true)) << "b1 is never reached";
}

class DrawOutlineTest : public UtilsKvDiagnosticsTest {
protected:
    // Registers the style that the tests draw with; an unknown name would take the fallback path
    // instead.
    DrawOutlineTest() { engine::GUI::skin().addStyle("title"); }

    // Two different colours, so a recorded draw shows whether it belongs to the outline or to the
    // text.
    static constexpr Color kIn{1, 1, 1, 1}, kOut{0, 0, 0, 0.5f};
    static constexpr Rect kAt{10, 20, 200, 30};
};

// Order matters, since later labels cover earlier ones: four diagonals, four sides, then the text.
// With size 2 the sides lie two units off, x at 8 and 12, and the diagonals one unit, at 9 and 11.
TEST_F(DrawOutlineTest, DrawsEightOutlineCopiesThenTheTextOnTop) {
    Utils_kv::drawOutline("title", "Level 3", kAt, kIn, kOut, 2, false);
    auto draw = [](float x, float y, Color color) { return LabelDraw{{x, y, 200, 30}, "Level 3", "title", color}; };
    EXPECT_THAT(engine::GUI::labelDraws(),
                ElementsAre(draw(9, 19, kOut), draw(11, 19, kOut), draw(11, 21, kOut), draw(9, 21, kOut),
                            draw(8, 20, kOut), draw(12, 20, kOut), draw(10, 18, kOut), draw(10, 22, kOut),
                            draw(10, 20, kIn)));
    // The call writes its colours into the shared style and leaves the inner one there, so later
    // users of "title" see it.
    EXPECT_EQ(engine::GUI::skin().getStyle("title").normal.textColor, kIn);
}

// The four side copies collapse onto the label's own position, giving five draws at (10, 20) with
// the text, while the diagonals stay at 9 and 11. Nine draws are made even at size zero.
TEST_F(DrawOutlineTest, OutlineSizeZeroKeepsTheDiagonalsOneUnitAway) {
    Utils_kv::drawOutline("title", "x", kAt, kIn, kOut, 0, false);
    std::vector<std::pair<float, float>> at;
    for (const LabelDraw& d : engine::GUI::labelDraws()) at.emplace_back(d.position.x, d.position.y);
    EXPECT_THAT(at, ElementsAre(std::pair(9.f, 19.f), std::pair(11.f, 19.f), std::pair(11.f, 21.f),
                                std::pair(9.f, 21.f), std::pair(10.f, 20.f), std::pair(10.f, 20.f),
                                std::pair(10.f, 20.f), std::pair(10.f, 20.f), std::pair(10.f, 20.f)));
}

TEST_F(DrawOutlineTest, LowFpsDrawsOncePlainInTheInnerColour) {
    // A colour unlike both arguments, so a style left untouched by the single-draw path would
    // show.
    engine::GUI::skin().getStyle("title").normal.textColor = {0.2f, 0.4f, 0.6f, 1};
    Utils_kv::drawOutline("title", "fast", kAt, kIn, kOut, 3, true);
    EXPECT_THAT(engine::GUI::labelDraws(), ElementsAre(LabelDraw{kAt, "fast", "title", kIn}));
    EXPECT_EQ(engine::GUI::skin().getStyle("title").normal.textColor, kIn);
}

// The name is misspelt on purpose. Nine labels are still drawn, with the style "none", but the
// missing name is logged once and not once per label.
TEST_F(DrawOutlineTest, AStyleTheSkinLacksFallsBackWithOneErrorLine) {
    Utils_kv::drawOutline("titel", "typo", kAt, kIn, kOut, 1, false);
    EXPECT_EQ(engine::GUI::labelDraws().size(), 9u);
    EXPECT_EQ(engine::GUI::labelDraws().front().style, "none");
    EXPECT_EQ(engine::GUI::labelDraws().front().textColor, kOut);
    EXPECT_EQ(log.count("has no style \"titel\""), 1);
}

}  // namespace

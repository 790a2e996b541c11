#include "kits/input/axes.h"

#include "tests/support/engine_test.h"

namespace {

using engine::KeyCode;
using kits::input::Axes;
using kits::input::Buttons;
using kits::input::Pointer;

class AxesTest : public testing_support::EngineTest {
protected:
    void hold(std::initializer_list<KeyCode> keys) {
        for (KeyCode k : keys) world().input().press(k);
        step();
    }
    void letGo(std::initializer_list<KeyCode> keys) {
        for (KeyCode k : keys) world().input().release(k);
        step();
    }
};

struct KeyCase {
    std::vector<KeyCode> keys;
    float horizontal, vertical;
};

TEST_F(AxesTest, KeysFeedTheMovementAxesFromTheFrameSnapshot) {
    const KeyCase cases[] = {
        {{KeyCode::W}, 0, 1},          {{KeyCode::S}, 0, -1},          {{KeyCode::A}, -1, 0},
        {{KeyCode::D}, 1, 0},          {{KeyCode::UpArrow}, 0, 1},     {{KeyCode::LeftArrow}, -1, 0},
        {{KeyCode::A, KeyCode::D}, 0, 0}, {{KeyCode::W, KeyCode::UpArrow}, 0, 1},
        {{KeyCode::W, KeyCode::RightArrow}, 1, 1},
    };
    for (const auto& c : cases) {
        for (KeyCode k : c.keys) world().input().press(k);
        // Queued presses count only from the next snapshot.
        EXPECT_EQ(Axes::get("Vertical"), 0);
        step();
        EXPECT_EQ(Axes::get("Horizontal"), c.horizontal);
        EXPECT_EQ(Axes::get("Vertical"), c.vertical);
        for (KeyCode k : c.keys) world().input().release(k);
        step();
        EXPECT_EQ(Axes::get("Horizontal"), 0);
    }
}

TEST_F(AxesTest, VirtualSourcesAddUpClampAndClearOnTheirOwn) {
    Axes::setVirtual("stick", "Horizontal", 0.6f);
    Axes::setVirtual("bot", "Horizontal", 0.7f);
    EXPECT_FLOAT_EQ(Axes::get("Horizontal"), 1);
    Axes::setVirtual("bot", "Horizontal", -0.2f);
    EXPECT_FLOAT_EQ(Axes::get("Horizontal"), 0.4f);
    hold({KeyCode::A});
    EXPECT_FLOAT_EQ(Axes::get("Horizontal"), -0.6f);
    letGo({KeyCode::A});
    Axes::clearSource("stick");
    EXPECT_FLOAT_EQ(Axes::get("Horizontal"), -0.2f);
    Axes::setVirtual("bot", "Vertical", NAN);
    EXPECT_EQ(Axes::get("Vertical"), 0);
}

TEST_F(AxesTest, ButtonsAreHeldByKeysOrSources) {
    struct {
        const char* button;
        KeyCode key;
    } const cases[] = {{"Fire", KeyCode::LeftControl}, {"Jump", KeyCode::Space}, {"Run", KeyCode::LeftShift},
                       {"Reload", KeyCode::R}};
    for (const auto& c : cases) {
        EXPECT_FALSE(Buttons::get(c.button));
        hold({c.key});
        EXPECT_TRUE(Buttons::get(c.button)) << c.button;
        letGo({c.key});
        Buttons::setVirtual("bot", c.button, true);
        EXPECT_TRUE(Buttons::get(c.button));
        Buttons::setVirtual("bot", c.button, false);
        EXPECT_FALSE(Buttons::get(c.button));
    }
    Buttons::setVirtual("bot", "Fire", true);
    Axes::clearSource("bot");
    EXPECT_FALSE(Buttons::get("Fire"));
}

TEST_F(AxesTest, PointerMovementBelongsToTheNextFrameOnly) {
    Pointer::setSensitivity(0.5f);
    Pointer::move(10, -4);
    Pointer::move(2, 0);
    EXPECT_EQ(Axes::get("MouseX"), 0) << "movement waits for the next frame";
    step();
    EXPECT_FLOAT_EQ(Axes::get("MouseX"), 6);
    EXPECT_FLOAT_EQ(Axes::get("MouseY"), -2);
    EXPECT_FLOAT_EQ(Axes::get("MouseX"), 6) << "the same frame reads the same value";
    step();
    EXPECT_EQ(Axes::get("MouseX"), 0);
    Axes::setVirtual("bot", "MouseX", 1.5f);
    EXPECT_FLOAT_EQ(Axes::get("MouseX"), 1.5f);
}

TEST_F(AxesTest, TheLatestAimPointStandsUntilItsSourceDropsIt) {
    EXPECT_FALSE(Pointer::aimPoint());
    Pointer::setAimPoint("window", engine::Vector3{1, 2, 3});
    Pointer::setAimPoint("bot", engine::Vector3{4, 5, 6});
    EXPECT_EQ(*Pointer::aimPoint(), (engine::Vector3{4, 5, 6}));
    Pointer::setAimPoint("bot", std::nullopt);
    EXPECT_EQ(*Pointer::aimPoint(), (engine::Vector3{1, 2, 3}));
    Pointer::setAimPoint("window", engine::Vector3{NAN, 0, 0});
    EXPECT_FALSE(Pointer::aimPoint());
}

TEST_F(AxesTest, UnknownNamesReadZeroWithOneErrorLineEach) {
    EXPECT_EQ(Axes::get("Sideways"), 0);
    EXPECT_EQ(Axes::get("Sideways"), 0);
    EXPECT_FALSE(Buttons::get("Crouch"));
    Axes::setVirtual("bot", "Sideways", 1);
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(log.lines()[0].text, "input: unknown axis 'Sideways'");
    EXPECT_EQ(log.lines()[1].text, "input: unknown button 'Crouch'");
}

}  // namespace

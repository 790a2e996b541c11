// Moves back to an object's place on the game clock: the eases, the two
// spaces, pausing, landing exactly on time, and moves dying with their object.

#include <gtest/gtest.h>

#include <algorithm>

#include "kits/tween/tween.h"
#include "tests/support/engine_test.h"

namespace {

using kits::tween::Ease;
using kits::tween::evaluate;
using testing_support::EngineTest;

// Input outside 0 to 1 is clamped, -3 to 0 and 7 to 1, so a frame that overruns the end still
// gives the final value.
TEST(TweenEase, EveryEaseStartsAtZeroAndEndsExactlyAtOne) {
    for (Ease e : {Ease::Linear, Ease::EaseIn, Ease::EaseOut, Ease::EaseInOut, Ease::Spring}) {
        SCOPED_TRACE(static_cast<int>(e));
        EXPECT_FLOAT_EQ(evaluate(e, 0), 0);
        EXPECT_FLOAT_EQ(evaluate(e, 1), 1);
        EXPECT_FLOAT_EQ(evaluate(e, -3), 0) << "clamped";
        EXPECT_FLOAT_EQ(evaluate(e, 7), 1) << "clamped";
    }
}

// EaseIn lags behind Linear early on and EaseOut runs ahead of it; EaseInOut lags at 0.2, meets it
// at 0.5 and leads at 0.8.
TEST(TweenEase, ShapesDifferAsTheirNamesSay) {
    EXPECT_FLOAT_EQ(evaluate(Ease::Linear, 0.25f), 0.25f);
    EXPECT_LT(evaluate(Ease::EaseIn, 0.25f), 0.25f);
    EXPECT_GT(evaluate(Ease::EaseOut, 0.25f), 0.25f);
    EXPECT_FLOAT_EQ(evaluate(Ease::EaseInOut, 0.5f), 0.5f);
    EXPECT_LT(evaluate(Ease::EaseInOut, 0.2f), 0.2f);
    EXPECT_GT(evaluate(Ease::EaseInOut, 0.8f), 0.8f);
}

// Samples the curve at 101 points to find its highest value: it must pass 1 by 5 to 30 percent
// before 0.6, be under 1 at 0.8 and lie within 0.01 of it at 0.95.
TEST(TweenEase, SpringOvershootsThenSettles) {
    float peak = 0;
    float peakAt = 0;
    for (int i = 0; i <= 100; ++i) {
        float v = evaluate(Ease::Spring, i / 100.0f);
        if (v > peak) peak = v, peakAt = i / 100.0f;
    }
    EXPECT_GT(peak, 1.05f) << "it passes the target";
    EXPECT_LT(peak, 1.3f);
    EXPECT_LT(peakAt, 0.6f);
    EXPECT_LT(evaluate(Ease::Spring, 0.8f), 1.0f) << "and swings back under it";
    EXPECT_NEAR(evaluate(Ease::Spring, 0.95f), 1.0f, 0.01f);
}

TEST(TweenEase, NamesAreExact) {
    // An unknown name gives nullopt, not a default ease. Matching minds case and takes the whole
    // word, so "Spring" and "springy" both fail.
    struct Case {
        const char* name;
        std::optional<Ease> ease;
    } cases[] = {{"linear", Ease::Linear},     {"easeIn", Ease::EaseIn},   {"easeOut", Ease::EaseOut},
                 {"easeInOut", Ease::EaseInOut}, {"spring", Ease::Spring}, {"Spring", std::nullopt},
                 {"", std::nullopt},            {"springy", std::nullopt}};
    for (const auto& c : cases) EXPECT_EQ(kits::tween::easeNamed(c.name), c.ease) << c.name;
}

// The child sits at its parent's origin and the parent at (100, 50, 0), so local and world
// coordinates differ and a mix-up of the two shows.
class TweenMoveTest : public EngineTest {
protected:
    TweenMoveTest() {
        parent = &engine::GameObject::create("Parent");
        parent->transform().setPosition({100, 50, 0});
        child = &engine::GameObject::create("PopUp", &parent->transform());
        child->transform().setLocalPosition({0, 0, 0});
    }
    engine::Vector3 local() const { return child->transform().localPosition(); }
    engine::GameObject* parent;
    engine::GameObject* child;
};

TEST_F(TweenMoveTest, LocalMoveStartsAtTheGivenHeightAndLandsOnItsPlaceOnTime) {
    // The given values are the start; the goal is where the object stands when moveFrom() is
    // called, here local zero. 0.4 s is 24 frames.
    kits::tween::moveFrom(*child, {.y = 1000, .time = 0.4, .local = true, .ease = Ease::Linear});
    EXPECT_FLOAT_EQ(local().y, 1000) << "placed at the start at once";
    EXPECT_FLOAT_EQ(local().x, 0) << "axes not given stay";
    step(12);  // 0.2 s
    EXPECT_NEAR(local().y, 500, 1.0);
    // 23 of 24 frames leave 1000 / 24, about 42, still to go.
    step(11);
    EXPECT_GT(local().y, 1.0f) << "not there a frame early";
    step(1);
    // Exact, not near: the last frame has to end on the place itself.
    EXPECT_EQ(local(), (engine::Vector3{0, 0, 0}));
    // The move stops counting as running in the frame it lands; its component is checked one step
    // later.
    EXPECT_EQ(kits::tween::runningMove(*child), nullptr);
    step(1);
    EXPECT_TRUE(child->getComponents<kits::tween::Mover>().empty()) << "the move's component is removed";
    EXPECT_EQ(parent->transform().position(), (engine::Vector3{100, 50, 0}));
}

TEST_F(TweenMoveTest, WorldMoveUsesWorldCoordinates) {
    kits::tween::moveFrom(*child, {.x = 0, .y = 0, .time = 1, .local = false, .ease = Ease::EaseInOut});
    EXPECT_EQ(child->transform().position(), (engine::Vector3{0, 0, 0}));
    // World (0, 0, 0) less the parent's (100, 50, 0).
    EXPECT_EQ(local(), (engine::Vector3{-100, -50, 0}));
    step(30);
    // EaseInOut gives 0.5 half way, so x is half of 100.
    EXPECT_NEAR(child->transform().position().x, 50, 0.5);
    step(30);
    EXPECT_EQ(child->transform().position(), (engine::Vector3{100, 50, 0}));
}

TEST_F(TweenMoveTest, SpringPassesThePlaceOnTheWayAndEndsOnIt) {
    kits::tween::moveFrom(*child, {.y = 1000, .time = 0.4, .local = true, .ease = Ease::Spring});
    // Lowest height over the 24 frames of the move. With y = 1000 * (1 - ease), an ease value
    // above 1.05 puts it below -50.
    float lowest = 1000;
    for (int i = 0; i < 24; ++i) {
        step();
        lowest = std::min(lowest, local().y);
    }
    EXPECT_LT(lowest, -50.0f) << "overshoots below its place";
    EXPECT_EQ(local(), (engine::Vector3{0, 0, 0}));
}

TEST_F(TweenMoveTest, RunsInGameTime) {
    // No ease is named here; the default one is at 0.5 half way through, which gives the 5 below.
    kits::tween::moveFrom(*child, {.y = 10, .time = 1, .local = true});
    step(30);
    const float half = local().y;
    EXPECT_NEAR(half, 5, 0.01);
    world().setTimeScale(0);
    step(120);
    EXPECT_FLOAT_EQ(local().y, half) << "frozen while paused";
    // Half a second of game time is left and passes at half speed, so it takes 60 frames: 59 are
    // not enough.
    world().setTimeScale(0.5f);
    step(59);
    EXPECT_GT(local().y, 0.0f);
    step(1);
    EXPECT_FLOAT_EQ(local().y, 0);
}

TEST_F(TweenMoveTest, LongMoveLandsOnItsFrameWithoutDrift) {
    // 600 frames of 1/60 s do not sum to exactly 10 in doubles; the move still
    // lands on the 600th frame, not before and not after.
    kits::tween::moveFrom(*child, {.z = 60, .time = 10, .local = true});
    step(300);
    EXPECT_NEAR(local().z, 30, 0.01);
    step(299);
    // One frame of 600 is left: 60 / 600 = 0.1.
    EXPECT_NEAR(local().z, 0.1, 0.01);
    step(1);
    EXPECT_EQ(local().z, 0);
}

TEST_F(TweenMoveTest, NewMoveReplacesTheRunningOne) {
    kits::tween::moveFrom(*child, {.y = 100, .time = 1, .local = true});
    step(30);
    // y is not given, so the height the first move had reached, about 50, becomes the child's
    // place and the old goal of 0 is dropped.
    kits::tween::moveFrom(*child, {.x = 8, .time = 0.5, .local = true});
    // The second move returns to where the first had got to.
    const float y = local().y;
    EXPECT_NEAR(y, 50, 0.5);
    step(30);
    EXPECT_EQ(local(), (engine::Vector3{0, y, 0}));
    EXPECT_EQ(kits::tween::runningMove(*child), nullptr);
}

TEST_F(TweenMoveTest, ZeroTimeLandsAtOnce) {
    // A move without duration neither stays at its start position nor leaves anything running for
    // later frames.
    kits::tween::moveFrom(*child, {.y = 100, .time = 0, .local = true});
    EXPECT_EQ(local(), (engine::Vector3{0, 0, 0}));
    EXPECT_EQ(kits::tween::runningMove(*child), nullptr);
}

TEST_F(TweenMoveTest, MoveDiesWithItsObject) {
    kits::tween::moveFrom(*child, {.y = 100, .time = 1, .local = true});
    // The Ref does not keep the Mover alive, so after the destruction it can tell that the
    // component is gone.
    engine::Ref<kits::tween::Mover> move(*kits::tween::runningMove(*child));
    step(10);
    // Destroys the parent, not the child: the child goes with it, and the move with the child.
    parent->destroy();
    step(1);
    EXPECT_FALSE(move);
    step(60);  // nothing left to move, nothing touched
}

}  // namespace

// Timed self-destruction on game time, and the blast's choice of piece.

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "engine/core/random.h"
#include "engine/core/time.h"
#include "game/self_destroy.h"
#include "tests/support/engine_test.h"

namespace {

// Builds an effect object with a chosen number of inactive child pieces, then checks when
// SelfDestroy removes the object and which piece a blast switches on. The tests take a step
// between building the effect and using it, because the component starts in that step. Lifetime is
// measured by advancing time around the 20 s mark, and the blast by reading the active state of
// the pieces.
class SelfDestroyTest : public testing_support::EngineTest {
protected:
    SelfDestroy& effect(int pieces) {
        auto& o = world().createObject("Effect");
        auto& s = o.addComponent<SelfDestroy>();
        for (int i = 0; i < pieces; ++i) {
            auto& piece = world().createObject("Piece " + std::to_string(i), &o.transform());
            piece.setActive(false);
            s.blastthings.emplace_back(&piece);
        }
        return s;
    }
};

TEST_F(SelfDestroyTest, LivesTwentySecondsOfGameTimeFromItsStart) {
    struct Case {
        const char* name;
        bool blasted;
        double pausedSeconds;  // of unscaled time at time scale 0, right after the start
    };
    const Case cases[] = {{"left alone", false, 0}, {"blasted", true, 0}, {"paused for 10 s", false, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SelfDestroy& s = effect(20);
        // The component dies with its object, so after the last advance s must not be touched;
        // this reference can still be asked whether the object exists.
        engine::Ref<engine::GameObject> object(&s.gameObject());
        step();  // starts
        if (c.blasted) s.blast();
        engine::Time::setTimeScale(0);
        advance(c.pausedSeconds);
        engine::Time::setTimeScale(1);
        // Scaled time reaches about 19.9 s here and 20.1 s after the next advance, which brackets
        // the limit. The 10 s spent at scale 0 add nothing, so the paused case shares the same
        // numbers.
        advance(19.9);
        EXPECT_TRUE(object);
        advance(0.2);
        EXPECT_FALSE(object);
        testing_support::resetProcessState();
    }
}

TEST_F(SelfDestroyTest, BlastActivatesOnePieceFromOneToNineteen) {
    SelfDestroy& s = effect(20);
    step();
    engine::Random::seed(11);
    std::array<int, 20> hits{};
    for (int round = 0; round < 2000; ++round) {
        s.blast();
        int active = 0;
        for (int i = 0; i < 20; ++i)
            if (s.blastthings[i]->activeSelf()) {
                ++hits[i];
                ++active;
                // Switched off again so the next round counts its own piece alone; a piece left on
                // would make active 2 and stop the test.
                s.blastthings[i]->setActive(false);
            }
        ASSERT_EQ(active, 1) << "round " << round;
    }
    EXPECT_EQ(hits[0], 0) << "entry 0 is never chosen";
    // 2000 blasts over 19 entries average about 105 hits apiece, so 50 is a loose lower bound, and
    // the fixed seed keeps the counts repeatable.
    for (int i = 1; i < 20; ++i) EXPECT_GT(hits[i], 50) << "entry " << i;
}

TEST_F(SelfDestroyTest, BlastWithTooFewPiecesIsAnErrorAndActivatesNothing) {
    SelfDestroy& s = effect(19);
    step();
    s.blast();
    EXPECT_TRUE(log.contains("SelfDestroy: blast needs 20 blastthings"));
    for (const auto& piece : s.blastthings) EXPECT_FALSE(piece->activeSelf());
}

}  // namespace

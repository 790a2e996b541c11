// Quality levels: the names, what each level turns on, and the pick from the first frames' time.

#include <gtest/gtest.h>

#include "engine/render/particle_emitter.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_quality.h"
#include "tests/support/engine_test.h"

namespace {

using engine::Quality;

// Checks quality names, the effect of a level on a running world, and the choice of level from
// frame time. Applying a level changes settings in the world's subsystems, which emitters then
// obey, while the pick just returns a level and applies nothing.
class RenderQualityTest : public testing_support::EngineTest {};

TEST_F(RenderQualityTest, NamesRoundTripAndAnythingElseIsRefused) {
    for (Quality q : {Quality::Low, Quality::Medium, Quality::High}) EXPECT_EQ(engine::parseQuality(engine::qualityName(q)), q);
    // Matching is exact: no other case, no trimming, no numbers.
    for (const char* bad : {"", "High", "ultra", "low ", "0"}) EXPECT_FALSE(engine::parseQuality(bad)) << bad;
}

TEST_F(RenderQualityTest, LowHalvesEmissionAndCapsTheWorldHighTurnsOnPerPixelLight) {
    auto& o = engine::GameObject::create("fx");
    auto& e = o.addComponent<engine::ParticleEmitter>();
    e.rate = 100;
    // Longer than the one second simulated, so no particle dies before the count.
    e.lifetime = 10;
    e.bursts = {{0, 10}};
    // Set far above the expected count so that the emitter's own limit doesn't hide the halving.
    e.maxParticles = 100000;
    // Must come before the advance, since the burst at time 0 is scaled as well.
    engine::applyQuality(world(), Quality::Low);
    advance(1);
    // 10 × 0.5 in the burst, 100 × 0.5 a second.
    EXPECT_NEAR(static_cast<double>(e.particleCount()), 5 + 50, 2);
    EXPECT_EQ(world().subsystem<engine::ParticleSystem>().worldCap(), 8000u);
    EXPECT_FALSE(world().subsystem<engine::RenderQuality>().traits().perPixelLight);
    engine::applyQuality(world(), Quality::High);
    EXPECT_TRUE(world().subsystem<engine::RenderQuality>().traits().perPixelLight);
    EXPECT_EQ(world().subsystem<engine::ParticleSystem>().emissionScale(), 1.0f);
}

TEST_F(RenderQualityTest, ThePickStepsOneLevelTowardWhatTheFramesAfford) {
    const struct {
        double ms;
        Quality at, picked;
    } cases[] = {
        {5, Quality::Medium, Quality::High},   {5, Quality::Low, Quality::Medium},
        {12, Quality::Medium, Quality::Medium}, {25, Quality::Medium, Quality::Low},
        {25, Quality::High, Quality::Medium},  {25, Quality::Low, Quality::Low},
        {0, Quality::Medium, Quality::Medium},  // nothing measured: no change
    };
    // The table is in milliseconds but the function takes seconds. Even 25 ms at High drops just
    // to Medium, and Low has nowhere lower to go.
    for (const auto& c : cases)
        EXPECT_EQ(engine::pickQuality(c.ms / 1000, c.at), c.picked) << c.ms << " ms at " << engine::qualityName(c.at);
}

}  // namespace

// Particles on screen: camera-facing quads where the emitter projects, one
// call per material, hidden by what stands in front, sorted for alpha.

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_emitter.h"
#include "engine/render/primitive_meshes.h"
#include "tests/present/picture.h"

namespace {

using engine::Color;
using engine::Color32;
using engine::GameObject;
using engine::ParticleEmitter;
using engine::Vector3;
using picture_support::Picture;

// Checks by pixel colour and draw statistics how particle emitters appear in a rendered frame.
// SetUp puts a camera ten units back on the z axis over black, puff() fills an emitter with
// motionless particles, and each test renders, reads pixels or lastStats, changes the scene and
// renders again. No test steps the world between emitting and drawing, so the particles stay where
// they were emitted. Each render() overwrites lastStats, so figures needed later must be copied
// out first.
class ParticleRendererTest : public picture_support::PictureTest {
protected:
    void SetUp() override {
        PictureTest::SetUp();
        // GTEST_SKIP in the base leaves just the base's SetUp, so the skip has to be checked again
        // here.
        if (IsSkipped()) return;
        auto& object = GameObject::create("Main Camera");
        object.transform().setPosition({0, 0, -10});
        auto& cam = object.addComponent<engine::Camera>();
        cam.backgroundColor = {0, 0, 0, 1};
    }
    // A still puff of `count` particles of `size` at `at`.
    ParticleEmitter& puff(const char* name, Vector3 at, Color colour, float size = 2, int count = 1) {
        auto& o = GameObject::create(name);
        o.transform().setPosition(at);
        auto& e = o.addComponent<ParticleEmitter>();
        // With no rate, emit() is the sole source of particles, which keeps counts such as
        // lastStats.particles exact.
        e.rate = 0;
        e.startSpeed = 0;
        e.lifetime = 100;
        e.startSize = size;
        e.startColor = colour;
        e.emit(count);
        return e;
    }
    // The channel must be strong and lead both others by more than 40, so (200, 50, 50) passes
    // while wall grey (128, 128, 128) fails.
    static bool reddish(Color32 p) { return p.r > 80 && p.r > p.g + 40 && p.r > p.b + 40; }
    static bool bluish(Color32 p) { return p.b > 80 && p.b > p.r + 40 && p.b > p.g + 40; }
};

TEST_F(ParticleRendererTest, AParticleIsACameraFacingDiscWhereItsEmitterProjects) {
    auto& e = puff("red", {3, 0, 0}, {1, 0, 0, 1});
    Picture p = render();
    const int w = p.width, h = p.height;
    EXPECT_EQ(p.count(0, 0, w / 2, h, reddish), 0) << "+x is right of the camera";
    int right = p.count(w / 2, 0, w, h, reddish);
    EXPECT_GT(right, 300);
    // A soft disc, not a square: its corners stay dark.
    int rows = 0;
    // Counts the rows holding any red, which is the disc's height. A solid disc 60 rows high
    // covers about 2,830 pixels against 3,600 for its square.
    for (int y = 0; y < h; ++y) rows += p.count(0, y, w, y + 1, reddish) > 0 ? 1 : 0;
    EXPECT_LT(right, rows * rows) << "less than the square it sits in";
    EXPECT_EQ(lastStats.particles, 1);

    e.gameObject().setActive(false);
    EXPECT_EQ(render().count(reddish), 0) << "an inactive emitter draws nothing";
}

TEST_F(ParticleRendererTest, AdditiveParticlesOnlyEverBrightenWhatIsBehindThem) {
    auto& wall = GameObject::create("Wall");
    wall.transform().setPosition({0, 0, 4});
    wall.addComponent<engine::MeshFilter>(engine::primitives::box({20, 20, 0.2f}));
    wall.addComponent<engine::MeshRenderer>().setSharedMaterial(
        std::make_shared<const engine::Material>("grey", Color{0.5f, 0.5f, 0.5f, 1}));
    // Taken before any puff exists, as the baseline for the pixel-by-pixel comparison.
    Picture bare = render();
    // A dim, dark-red additive glow and a dark alpha puff beside it.
    auto& glow = puff("glow", {-1.5f, 0, 0}, {0.3f, 0.02f, 0.02f, 1}, 2);
    // Set after puff() has already emitted, so the blend has to take effect at draw time, not at
    // emission.
    glow.blend = engine::ParticleBlend::Additive;
    puff("soot", {1.5f, 0, 0}, {0.05f, 0.05f, 0.05f, 1}, 2);
    Picture lit = render();
    int darker = 0;
    // Stops at the middle column because the soot on the right is meant to darken the wall.
    for (int y = 0; y < lit.height; ++y)
        for (int x = 0; x < lit.width / 2; ++x) {
            Color32 a = bare.at(x, y), b = lit.at(x, y);
            // One level of rounding is tolerated: 128 falling to 127 passes, 126 counts as darker.
            if (b.r + 1 < a.r || b.g + 1 < a.g || b.b + 1 < a.b) ++darker;
        }
    EXPECT_EQ(darker, 0) << "additive light never darkens, not even at its quad's corners";
    // On the 640-pixel-wide picture this samples column 274, inside the glow; the soot is sampled
    // at column 366.
    Color32 centre = lit.at(lit.width / 2 - 46, lit.height / 2), before = bare.at(lit.width / 2 - 46, lit.height / 2);
    EXPECT_GT(centre.r, before.r + 40);
    EXPECT_LT(lit.at(lit.width / 2 + 46, lit.height / 2).r, before.r - 25) << "the alpha puff does darken";
    EXPECT_EQ(lit.count([](Color32 p) { return p.a != 255; }), 0) << "and the picture stays opaque everywhere";
}

TEST_F(ParticleRendererTest, OneDrawCallPerMaterial) {
    for (int i = 0; i < 4; ++i) puff("a", {static_cast<float>(i) - 2, 0, 0}, {1, 0, 0, 1}, 0.5f, 50);
    render();
    // Later counts are compared with this one, so whatever else the frame draws cancels out.
    const int base = lastStats.drawCalls;
    EXPECT_EQ(lastStats.particles, 200);
    auto& add = puff("additive", {0, 2, 0}, {0, 0, 1, 1});
    add.blend = engine::ParticleBlend::Additive;
    render();
    EXPECT_EQ(lastStats.drawCalls, base + 1) << "another blending is another material";
    auto& sparks = puff("sparks", {0, -2, 0}, {0, 0, 1, 1});
    sparks.blend = engine::ParticleBlend::Additive;
    render();
    EXPECT_EQ(lastStats.drawCalls, base + 1) << "the same material shares the call";
}

TEST_F(ParticleRendererTest, SolidsInFrontHideParticlesAndAlphaIsSortedFarToNear) {
    auto& wall = GameObject::create("Wall");
    wall.transform().setPosition({0, 0, -2});
    wall.addComponent<engine::MeshFilter>(engine::primitives::box({1, 1, 0.2f}));
    wall.addComponent<engine::MeshRenderer>().setSharedMaterial(
        std::make_shared<const engine::Material>("grey", Color{0.5f, 0.5f, 0.5f, 1}));
    // The wall is 8 units from the camera and this puff 12, so the wall looks wider (1/8 against
    // 1/12) and covers it whole.
    puff("behind", {0, 0, 2}, {1, 0, 0, 1}, 1.0f);
    Picture hidden = render();
    EXPECT_FALSE(reddish(hidden.at(hidden.width / 2, hidden.height / 2))) << "the wall stands in front";
    wall.setActive(false);

    // Emitted far first, near last, and the other way round: the near one covers the centre either way.
    puff("near blue", {0, 0, -5}, {0, 0, 1, 1}, 1.0f);
    Picture a = render();
    EXPECT_TRUE(bluish(a.at(a.width / 2, a.height / 2)));
    // At distance 3 its 0.6 size looks as wide as the blue one's 1.0 at distance 5, both 0.2, so
    // it covers the centre.
    puff("nearer red", {0, 0, -7}, {1, 0, 0, 1}, 0.6f);
    Picture b = render();
    EXPECT_TRUE(reddish(b.at(b.width / 2, b.height / 2)));
    // Drawing in emission order would paint this over the red centre. At 8/13, about 0.62, it
    // looks three times as wide as the near puffs, leaving a blue ring for the off-centre sample.
    puff("far blue, emitted last", {0, 0, 3}, {0, 0, 1, 1}, 8.0f);
    Picture c = render();
    EXPECT_TRUE(reddish(c.at(c.width / 2, c.height / 2))) << "drawn first because it is farthest";
    EXPECT_TRUE(bluish(c.at(c.width / 2 + 36, c.height / 2))) << "and seen around the near ones";
}

}  // namespace

// The minimap camera follows the hero over the ground, at its own height.

#include <gtest/gtest.h>

#include "game/minimap.h"
#include "tests/support/engine_test.h"

namespace {

// Checks that a camera carrying minimap takes x and z from its player transform and keeps its own
// y, and that it stays put when there is no player to follow. Each case places the objects, steps
// the world and compares the camera position.
class MinimapTest : public testing_support::EngineTest {};

TEST_F(MinimapTest, StandsOverTheHeroAtItsOwnHeight) {
    auto& hero = world().createObject("Hero");
    hero.transform().setPosition({10, 2, -4});
    auto& camera = world().createObject("MinimapCamera");
    camera.transform().setPosition({0, 50, 0});
    camera.addComponent<minimap>().player = &hero.transform();
    step();
    EXPECT_EQ(camera.transform().position(), (engine::Vector3{10, 50, -4}));
    hero.transform().setPosition({-3, 7, 8});
    step();
    EXPECT_EQ(camera.transform().position(), (engine::Vector3{-3, 50, 8}));
}

TEST_F(MinimapTest, StaysWhileTheHeroIsUnsetOrDestroyed) {
    auto& camera = world().createObject("MinimapCamera");
    camera.transform().setPosition({1, 50, 1});
    auto& map = camera.addComponent<minimap>();
    step();
    EXPECT_EQ(camera.transform().position(), (engine::Vector3{1, 50, 1}));
    auto& hero = world().createObject("Hero");
    hero.transform().setPosition({10, 2, -4});
    map.player = &hero.transform();
    hero.destroy();
    step();  // gone at the end of this frame
    // The step above may still have moved the camera to (10, 50, -4), so it is put back before the
    // two frames that must leave it alone.
    camera.transform().setPosition({1, 50, 1});
    step(2);
    EXPECT_EQ(camera.transform().position(), (engine::Vector3{1, 50, 1}));
}

}  // namespace

// Which solids a walker runs into and the floor the navigation covers.

#include "engine/nav/nav_obstacles.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/engine/physics/physics_fixture.h"

namespace {

using engine::Vector3;
using physics_testing::PhysicsTest;

class NavObstaclesTest : public PhysicsTest {
protected:
    std::vector<std::string> names(const std::vector<engine::PhysicsWorld::StaticSolid>& solids) {
        std::vector<std::string> out;
        for (const auto& s : solids) out.push_back(s.collider->name());
        return out;
    }
};

TEST_F(NavObstaclesTest, OnlySolidsInTheBandBetweenAStepAndTheHeadStandInTheWay) {
    // Floor at y = 1, step 0.35, head 1.8: the band is 1.35 .. 2.8.
    box("kerb", {0, 1.15f, 0}, {1, 0.3f, 1});          // top at 1.3: stepped over
    box("wall", {3, 2, 0}, {1, 2, 1});                  // fills the band
    box("sign", {6, 3.2f, 0}, {1, 0.6f, 1});            // bottom at 2.9: walked under
    box("lintel", {9, 2.9f, 0}, {1, 0.4f, 1});          // bottom at 2.7: reaches down into it
    box("gate", {12, 2, 0}, {1, 2, 1});                 // in the band, but skipped
    box("mist", {15, 2, 0}, {1, 2, 1}, /*trigger=*/true);  // triggers are no solids
    step();
    auto skipGate = [](const engine::Collider& c) { return c.name() == "gate"; };
    EXPECT_EQ(names(engine::standingObstacles(physics(), 1, 0.35f, 1.8f, skipGate)),
              (std::vector<std::string>{"wall", "lintel"}));
    EXPECT_EQ(names(engine::standingObstacles(physics(), 1, 0.35f, 1.8f, nullptr)),
              (std::vector<std::string>{"wall", "lintel", "gate"}));
}

TEST_F(NavObstaclesTest, TheAreaSpansCoverAndObstaclesWithItsMargin) {
    box("wall", {10, 1, -4}, {2, 2, 2});
    step();
    auto solids = engine::standingObstacles(physics(), 0, 0.35f, 1.8f, nullptr);
    ASSERT_EQ(solids.size(), 1u);

    auto area = engine::groundArea({{-3, 0, 5}}, solids, 2);
    ASSERT_TRUE(area);
    EXPECT_FLOAT_EQ(area->minX, -5);
    EXPECT_FLOAT_EQ(area->maxX, 13);
    EXPECT_FLOAT_EQ(area->minZ, -7);
    EXPECT_FLOAT_EQ(area->maxZ, 7);

    auto coverOnly = engine::groundArea({{1, 0, 1}}, {}, 0.5f);
    ASSERT_TRUE(coverOnly);
    EXPECT_FLOAT_EQ(coverOnly->minX, 0.5f);
    EXPECT_FLOAT_EQ(coverOnly->maxZ, 1.5f);

    EXPECT_FALSE(engine::groundArea({}, {}, 8)) << "nothing to cover is no area";
}

}  // namespace

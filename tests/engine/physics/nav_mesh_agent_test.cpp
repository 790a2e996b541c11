// Navigation agents walking around buildings on the grid built from static colliders.

#include "engine/nav/nav_mesh_agent.h"

#include <gtest/gtest.h>

#include "engine/nav/navigation.h"
#include "engine/physics/character_controller.h"
#include "tests/engine/physics/physics_fixture.h"

namespace {

using engine::GameObject;
using engine::NavMeshAgent;
using engine::Vector3;
using physics_testing::PhysicsTest;

float flat(Vector3 a, Vector3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

class AgentTest : public PhysicsTest {
protected:
    AgentTest() {
        ground("ground", {60, 1, 60});
        // A building between the agent and its goal: 2 deep, 10 wide, 4 high.
        box("building", {0, 2, 0}, {10, 4, 2});
        auto& enemy = GameObject::create("enemy");
        enemy.transform().setPosition({0, 0, -6});
        agent = &enemy.addComponent<NavMeshAgent>();
        agent->setSpeed(4);
    }
    Vector3 at() const { return agent->transform().position(); }
    /// Runs frames and returns the least distance kept from the building's footprint.
    float walk(int frames) {
        float closest = 1e9f;
        for (int i = 0; i < frames; ++i) {
            step();
            Vector3 p = at();
            float dx = std::max(std::fabs(p.x) - 5, 0.0f), dz = std::max(std::fabs(p.z) - 1, 0.0f);
            closest = std::min(closest, std::hypot(dx, dz));
        }
        return closest;
    }
    NavMeshAgent* agent = nullptr;
};

TEST_F(AgentTest, WalksAroundABuildingToItsDestination) {
    ASSERT_TRUE(agent->setDestination({0, 0, 6}));
    EXPECT_GE(agent->path().size(), 3u);  // at least one corner on the way
    float straight = 12;
    EXPECT_GT(agent->remainingDistance(), straight + 4);
    float closest = walk(300);  // 5 s at 4 m/s covers the way round
    EXPECT_NEAR(flat(at(), {0, 0, 6}), 0, 1e-3f);
    EXPECT_EQ(at().y, 0);
    EXPECT_GT(closest, 0.3f);  // never walked through the wall
    EXPECT_FALSE(agent->hasPath());
    EXPECT_EQ(agent->remainingDistance(), 0);
}

TEST_F(AgentTest, StopsAtTheStoppingDistanceAndMovesAtItsSpeed) {
    agent->setStoppingDistance(2);
    ASSERT_TRUE(agent->setDestination({0, 0, 6}));
    Vector3 before = at();
    step();
    EXPECT_NEAR(flat(at(), before), 4 * kFrame, 1e-4);
    EXPECT_NEAR(agent->velocity().magnitude(), 4, 1e-3f);
    walk(300);
    EXPECT_NEAR(agent->remainingDistance(), 2, 1e-3f);
    EXPECT_NEAR(flat(at(), {0, 0, 6}), 2, 0.05f);  // the last leg ends straight at the goal
    EXPECT_EQ(agent->velocity(), Vector3{});
}

TEST_F(AgentTest, SpeedZeroOrStoppedKeepsItStill) {
    ASSERT_TRUE(agent->setDestination({0, 0, 6}));
    agent->setSpeed(0);
    walk(30);
    EXPECT_EQ(at(), (Vector3{0, 0, -6}));
    agent->setSpeed(4);
    agent->setIsStopped(true);
    walk(30);
    EXPECT_EQ(at(), (Vector3{0, 0, -6}));
    agent->setIsStopped(false);
    walk(1);
    EXPECT_NE(at(), (Vector3{0, 0, -6}));
    agent->setSpeed(-1);
    EXPECT_TRUE(log.contains("speed must be 0 or more"));
    EXPECT_EQ(agent->speed(), 4);
}

TEST_F(AgentTest, ChasesAMovingTargetWithoutRebuildingTheGrid) {
    // The hero is a character mover: not an obstacle for the grid.
    auto& hero = GameObject::create("hero");
    hero.transform().setPosition({-8, 0, 6});
    hero.addComponent<engine::CharacterController>().setCenter({0, 1, 0});
    for (int i = 0; i < 360; ++i) {
        Vector3 target{-8 + i * 0.04f, 0, 6};
        hero.transform().setPosition(target);
        agent->setDestination(target);
        step();
    }
    EXPECT_LT(flat(at(), hero.transform().position()), 0.5f);
    EXPECT_EQ(world().subsystem<engine::Navigation>().builds(), 1);
}

TEST_F(AgentTest, AGoalInsideABuildingEndsAtItsNearestFreeSpot) {
    ASSERT_TRUE(agent->setDestination({3, 0, 0.2f}));  // inside the building
    walk(300);
    Vector3 p = at();
    EXPECT_GT(std::max(std::fabs(p.x) - 5, std::fabs(p.z) - 1), 0.3f);  // outside its walls
    EXPECT_LT(flat(p, {3, 0, 0.2f}), 2.0f);                            // as near as the walls allow
}

TEST_F(AgentTest, NoWayMeansNoPathAndNoMove) {
    // Walls all round the goal.
    box("n", {20, 2, 24}, {10, 4, 1});
    box("s", {20, 2, 16}, {10, 4, 1});
    box("e", {24, 2, 20}, {1, 4, 10});
    box("w", {16, 2, 20}, {1, 4, 10});
    EXPECT_FALSE(agent->setDestination({20, 0, 20}));
    walk(10);
    EXPECT_EQ(at(), (Vector3{0, 0, -6}));
}

}  // namespace

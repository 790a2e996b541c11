// The navigation mesh of the static colliders: paths round obstacles, ways that
// do not exist, the same mesh for the same city, and the build made ahead of
// the first request.

#include "engine/nav/navigation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/nav/nav_mesh_agent.h"
#include "tests/engine/physics/physics_fixture.h"

namespace {

using engine::GameObject;
using engine::Navigation;
using engine::Vector3;
using physics_testing::PhysicsTest;

float flat(Vector3 a, Vector3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

float length(const std::vector<Vector3>& path) {
    float total = 0;
    for (std::size_t i = 1; i < path.size(); ++i) total += flat(path[i - 1], path[i]);
    return total;
}

struct Block {
    Vector3 centre, size;
    /// Flat distance from the block's footprint (0 inside).
    float distance(Vector3 p) const {
        float dx = std::max(std::fabs(p.x - centre.x) - size.x / 2, 0.0f);
        float dz = std::max(std::fabs(p.z - centre.z) - size.z / 2, 0.0f);
        return std::hypot(dx, dz);
    }
};

class NavigationTest : public PhysicsTest {
protected:
    Navigation& navigation() { return world().subsystem<Navigation>(); }
    void place(const std::vector<Block>& blocks) {
        ground("ground", {80, 1, 80});
        for (std::size_t i = 0; i < blocks.size(); ++i)
            box("block" + std::to_string(i), blocks[i].centre, blocks[i].size);
    }
    /// The least distance any point along the path keeps from the blocks.
    static float clearance(const std::vector<Vector3>& path, const std::vector<Block>& blocks) {
        float least = 1e9f;
        for (std::size_t i = 1; i < path.size(); ++i)
            for (int s = 0; s <= 50; ++s) {
                Vector3 p = path[i - 1] + (path[i] - path[i - 1]) * (s / 50.0f);
                for (const Block& b : blocks) least = std::min(least, b.distance(p));
            }
        return least;
    }
};

// An L of walls between the start and the goal, and a turned wall: the way
// goes round both, never through them, and is not much longer than it must be.
TEST_F(NavigationTest, APathGoesRoundObstaclesKeepingTheAgentsRadius) {
    std::vector<Block> blocks{{{0, 2, 0}, {12, 4, 1}}, {{5.5f, 2, -5}, {1, 4, 10}}};
    place(blocks);
    std::vector<Vector3> path = navigation().findPath({2, 0, -6}, {2, 0, 6});
    ASSERT_GE(path.size(), 3u);
    EXPECT_EQ(path.front(), (Vector3{2, 0, -6}));
    EXPECT_LT(flat(path.back(), {2, 0, 6}), 1e-3f);
    EXPECT_GT(clearance(path, blocks), 0.3f);
    // Round the free west end: down 6, across past x = -6, up 6, back 8; a grid's stairs would be longer.
    float needed = flat({2, 0, -6}, {-6.4f, 0, -0.9f}) + flat({-6.4f, 0, 0.9f}, {2, 0, 6}) + 1.8f;
    EXPECT_GT(length(path), needed - 0.5f);
    EXPECT_LT(length(path), needed + 1.5f);
    EXPECT_GT(navigation().mesh().polygons(), 0);
}

TEST_F(NavigationTest, TurnedWallsBlockTheirOwnFootprintNotTheirBounds) {
    ground("ground", {80, 1, 80});
    // A 12 m wall turned 45 degrees: its square bounds would cover (3, 0, 3).
    auto& wall = box("wall", {0, 2, 0}, {12, 4, 1});
    wall.transform().setRotation(engine::Quaternion::euler({0, 45, 0}));
    engine::Transform& t = wall.transform();
    navigation().findPath({-8, 0, -8}, {-7, 0, -8});
    const engine::NavMesh& mesh = navigation().mesh();
    auto at = [&](float x, float z) {
        Vector3 p = t.transformPoint({x, 0, z});
        return Vector3{p.x, 0, p.z};
    };
    // 3 m off the wall's middle: inside its square bounds, yet open floor.
    EXPECT_FALSE(mesh.blocked(at(0, 3)));
    EXPECT_FALSE(mesh.blocked(at(0, -3)));
    EXPECT_TRUE(mesh.blocked(at(4, 0)));  // on the wall
    EXPECT_TRUE(mesh.blocked(at(0, 0)));
    EXPECT_FALSE(mesh.blocked(at(7, 0)));  // past its end
}

// Ways that cannot be walked give no path; ends in walls move to the nearest floor.
TEST_F(NavigationTest, UnreachableEndsGiveNoPath) {
    // A closed yard at (20, 20), walls 1 m thick round an 8 m square.
    std::vector<Block> yard{{{20, 2, 24.5f}, {10, 4, 1}},
                            {{20, 2, 15.5f}, {10, 4, 1}},
                            {{24.5f, 2, 20}, {1, 4, 10}},
                            {{15.5f, 2, 20}, {1, 4, 10}}};
    place(yard);
    struct Case {
        const char* what;
        Vector3 from, to;
        bool way;
    } cases[] = {
        {"into the yard", {0, 0, 0}, {20, 0, 20}, false},
        {"out of the yard", {20, 0, 20}, {0, 0, 0}, false},
        {"across the yard", {18, 0, 18}, {22, 0, 22}, true},
        {"round the yard", {10, 0, 10}, {30, 0, 30}, true},
        {"into a wall, ending outside it", {0, 0, 0}, {20, 0, 24.6f}, true},
    };
    for (const Case& c : cases) {
        std::vector<Vector3> path = navigation().findPath(c.from, c.to);
        EXPECT_EQ(!path.empty(), c.way) << c.what;
        if (c.way && !path.empty()) EXPECT_GT(clearance(path, yard), 0.3f) << c.what;
    }
    EXPECT_EQ(navigation().builds(), 1);
}

// The same colliders make the same mesh, whether built at the first request
// or ahead of it on the worker, in any world.
TEST_F(NavigationTest, TheSameCityGivesTheSamePathsWhereverTheMeshWasBuilt) {
    std::vector<Block> blocks;
    unsigned seed = 7;
    auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<float>((seed >> 8) % 1000) / 1000.0f;
    };
    for (int i = 0; i < 40; ++i) blocks.push_back({{next() * 60 - 30, 2, next() * 60 - 30}, {1 + next() * 4, 4, 1 + next() * 4}});
    std::vector<std::pair<Vector3, Vector3>> trips{{{-35, 0, -35}, {35, 0, 35}}, {{35, 0, -35}, {-35, 0, 35}},
                                                   {{0, 0, -35}, {0, 0, 35}}};
    auto paths = [&](bool prepared) {
        std::vector<std::vector<Vector3>> out;
        place(blocks);
        if (prepared) navigation().prepare();
        for (auto [from, to] : trips) out.push_back(navigation().findPath(from, to));
        return out;
    };
    std::vector<std::vector<Vector3>> first = paths(true);
    for (const auto& p : first) EXPECT_GE(p.size(), 2u);
    EXPECT_EQ(navigation().builds(), 1);  // the prepared build served the requests
    for (const auto& o : world().objects()) o->destroy();
    step();
    std::vector<std::vector<Vector3>> second = paths(false);
    ASSERT_EQ(first.size(), second.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
        ASSERT_EQ(first[i].size(), second[i].size()) << i;
        for (std::size_t j = 0; j < first[i].size(); ++j) EXPECT_EQ(first[i][j], second[i][j]) << i << "/" << j;
    }
}

// A prepared mesh is there before anyone asks, and follows the city when it changes.
TEST_F(NavigationTest, APreparedMeshArrivesBeforeTheFirstRequestAndFollowsChanges) {
    place({{{0, 2, 0}, {10, 4, 1}}});
    navigation().prepare();
    EXPECT_FALSE(navigation().ready() && navigation().builds() == 0);
    std::vector<Vector3> round = navigation().findPath({0, 0, -5}, {0, 0, 5});
    EXPECT_GE(round.size(), 3u);
    EXPECT_EQ(navigation().builds(), 1);
    EXPECT_TRUE(navigation().ready());
    for (int i = 0; i < 5; ++i) step();
    EXPECT_EQ(navigation().builds(), 1);  // the worker's handover does not build it twice

    // Enemies arriving with their own capsules change no obstacle: no build, not even on the worker.
    for (int i = 0; i < 3; ++i) {
        auto& enemy = GameObject::create("enemy " + std::to_string(i));
        enemy.transform().setPosition({-3.0f + 3 * i, 0, -4});
        enemy.addComponent<engine::NavMeshAgent>();
        enemy.addComponent<engine::BoxCollider>().setSize({0.8f, 1.8f, 0.8f});
    }
    step();
    EXPECT_EQ(navigation().findPath({0, 0, -5}, {0, 0, 5}), round);
    EXPECT_EQ(navigation().builds(), 1);
    EXPECT_TRUE(navigation().ready());

    box("new wall", {0, 2, 8}, {20, 4, 1});
    step();  // the prepared navigation sees the change and builds again on the worker
    std::vector<Vector3> walled = navigation().findPath({0, 0, -5}, {0, 0, 12});
    EXPECT_EQ(navigation().builds(), 2);
    EXPECT_GT(clearance(walled, {{{0, 2, 8}, {20, 4, 1}}, {{0, 2, 0}, {10, 4, 1}}}), 0.3f);
}

}  // namespace

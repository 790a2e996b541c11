// Agents stepping round each other on the navigation mesh.

#include "engine/nav/nav_crowd.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/navigation.h"
#include "tests/engine/physics/physics_fixture.h"

namespace {

using engine::GameObject;
using engine::NavMeshAgent;
using engine::Vector3;
using physics_testing::PhysicsTest;

// Walks pairs of agents past each other and judges the whole way, not just where they end. agent()
// places them, setDestination() gives them a path, and walk() steps the world while recording how
// near they came and how far they strayed. Distances are measured in x and z alone, so height
// plays no part.
float flat(Vector3 a, Vector3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

class CrowdTest : public PhysicsTest {
protected:
    // The kerb fills z from 11.5 to 12.5, far from the line z = 0 that the agents walk along.
    CrowdTest() {
        ground("ground", {60, 1, 60});
        box("kerb", {0, 2, 12}, {4, 4, 1});  // something solid, so the mesh covers the street
    }
    NavMeshAgent& agent(const char* name, Vector3 at, float speed) {
        auto& o = GameObject::create(name);
        o.transform().setPosition(at);
        auto& a = o.addComponent<NavMeshAgent>();
        a.setSpeed(speed);
        return a;
    }
    struct Walk {
        float closest = 1e9f;  // least distance between the two
        float widest = 0;      // farthest either strayed from the line between their starts
        std::vector<Vector3> track;
    };
    // The stray is read as the plain size of z, so it only means something for walks along z = 0.
    // The track alternates a and b, two entries a frame.
    Walk walk(NavMeshAgent& a, NavMeshAgent& b, int frames) {
        Walk w;
        for (int i = 0; i < frames; ++i) {
            step();
            Vector3 p = a.transform().position(), q = b.transform().position();
            w.closest = std::min(w.closest, flat(p, q));
            w.widest = std::max({w.widest, std::fabs(p.z), std::fabs(q.z)});
            w.track.push_back(p);
            w.track.push_back(q);
        }
        return w;
    }
};

TEST_F(CrowdTest, TwoAgentsCrossingStepRoundEachOtherAndStillArrive) {
    NavMeshAgent& a = agent("a", {-6, 0, 0}, 3);
    NavMeshAgent& b = agent("b", {6, 0, 0}, 3);
    ASSERT_TRUE(a.setDestination({6, 0, 0}));
    ASSERT_TRUE(b.setDestination({-6, 0, 0}));
    Walk w = walk(a, b, 400);
    // Head on along one line, they would meet at the middle; each keeps its radius (0.4) clear.
    EXPECT_GT(w.closest, 0.7f);
    // Shows that somebody did leave the line.
    EXPECT_GT(w.widest, 0.2f);
    EXPECT_LT(w.widest, 2.0f);  // a side-step, not a detour
    EXPECT_LT(flat(a.transform().position(), {6, 0, 0}), 0.05f);
    EXPECT_LT(flat(b.transform().position(), {-6, 0, 0}), 0.05f);
    EXPECT_EQ(a.transform().position().y, 0);
    EXPECT_FALSE(a.hasPath());
    EXPECT_FALSE(b.hasPath());
}

TEST_F(CrowdTest, AWalkerGoesRoundOneStandingInTheWay) {
    NavMeshAgent& standing = agent("standing", {0, 0, 0}, 3);
    standing.setIsStopped(true);
    NavMeshAgent& walker = agent("walker", {-6, 0, 0}, 3);
    ASSERT_TRUE(walker.setDestination({6, 0, 0}));
    Walk w = walk(walker, standing, 400);
    // Two radii of 0.4 touch at 0.8; the bound leaves 0.1 of tolerance. Here the walker has to
    // make all of that room alone.
    EXPECT_GT(w.closest, 0.7f);
    EXPECT_EQ(standing.transform().position(), (Vector3{0, 0, 0}));  // it is not pushed
    EXPECT_LT(flat(walker.transform().position(), {6, 0, 0}), 0.05f);
}

// Unequal speeds and starts off the line make the meeting lopsided, and the results are compared
// exactly, without tolerance.
TEST_F(CrowdTest, TheSameCrossingMovesTheSameWay) {
    auto run = [&] {
        NavMeshAgent& a = agent("a", {-6, 0, 0.5f}, 3.5f);
        NavMeshAgent& b = agent("b", {6, 0, -0.3f}, 2.5f);
        a.setDestination({6, 0, 0});
        b.setDestination({-6, 0, 0});
        Walk w = walk(a, b, 300);
        a.gameObject().destroy();
        b.gameObject().destroy();
        // Lets the removal take effect before the next run puts its own pair in the same places;
        // leftover agents would be more to step round.
        step();
        return w.track;
    };
    std::vector<Vector3> first = run(), second = run();
    ASSERT_EQ(first.size(), second.size());
    // Even entries are a and odd ones b, so a failure at 7 is b after the fourth frame.
    for (std::size_t i = 0; i < first.size(); ++i) ASSERT_EQ(first[i], second[i]) << i;
}

}  // namespace

// Traffic AI on the deterministic clock: cars follow the waypoint graph, stop
// behind what stands in their lane, keep their distance in a queue and drive
// on once the way is clear.

#include "kits/traffic/traffic_car.h"

#include <cmath>
#include <limits>
#include <set>

#include "tests/kits/traffic/traffic_fixture.h"

namespace traffic_testing {
namespace {

class TrafficCarTest : public TrafficTest {
protected:
    // Adding 0.5 before the cast rounds to the nearest step, so a quotient a hair under 600 does
    // not lose one.
    void run(double seconds) { fixedSteps(static_cast<int>(seconds / world().fixedDeltaTime() + 0.5)); }

    // Half of the 4.2 m body is 2.1 m. This holds for a car facing +z, as in the test that uses
    // it.
    static float frontOf(const Car& c) { return c.root->transform().position().z + 2.1f; }
};

TEST_F(TrafficCarTest, FollowsTheWaypointsRoundABlock) {
    // A 60 m square, driven clockwise seen from above (right turns).
    auto& a = waypoint({0, 0, 60}, "A");
    auto& b = waypoint({60, 0, 60}, "B");
    auto& c = waypoint({60, 0, 0}, "C");
    auto& d = waypoint({0, 0, 0}, "D");
    a.next = {&b};
    b.next = {&c};
    c.next = {&d};
    d.next = {&a};
    // Starts on the side from D to A, 50 m short of A and already facing it.
    Car car1 = car({0, 0, 10}, 0, true);
    car1.ai->target = &a;
    float farthest = 0;
    std::set<const kits::traffic::Waypoint*> targets;
    // A minute at 50 physics steps a second. Looking after each step catches a brief swing wide
    // that a check at the end would miss.
    for (int i = 0; i < 60 * 50; ++i) {
        fixedSteps(1);
        targets.insert(car1.ai->target.get());
        // Never far off the square's sides.
        const engine::Vector3 p = car1.root->transform().position();
        // Distance to the nearest of the four lines the sides lie on: (5, 0, 30) gives 5.
        const float off = std::min({std::abs(p.x), std::abs(p.x - 60), std::abs(p.z), std::abs(p.z - 60)});
        farthest = std::max(farthest, off);
    }
    EXPECT_EQ(targets.size(), 4u);
    // Six nodes reached means 50 m to A and five sides of 60 m, about 350 m in all.
    EXPECT_GE(car1.ai->reached(), 6) << "more than a lap of 240 m in a minute";
    EXPECT_LT(farthest, 8);
    EXPECT_GT(car1.root->transform().up().y, 0.98f);
}

TEST_F(TrafficCarTest, StopsBehindAnObstacleAndDrivesOnWhenItGoes) {
    auto& end = waypoint({0, 0, 200}, "End");
    Car c = car({0, 0, 0}, 0, true);
    c.ai->target = &end;
    auto& block = world().createObject("Block");
    block.transform().setPosition({0, 1, 40});
    block.addComponent<engine::BoxCollider>().setSize({3, 2, 1});
    run(12);
    EXPECT_LT(std::abs(c.move->forwardSpeed()), 0.3f) << "stopped";
    // The block is 1 m deep around z 40, so its near face is at 39.5.
    const float gap = 39.5f - frontOf(c);
    EXPECT_GT(gap, 0.5f) << "never touched it";
    EXPECT_LT(gap, c.ai->stopDistance + 2);
    EXPECT_LT(c.ai->obstacleDistance(), c.ai->stopDistance + 0.5f);
    block.destroy();
    run(4);
    EXPECT_GT(c.move->forwardSpeed(), 4) << "the lane is clear again";
    // The block's far face was at 40.5, so the front has driven through the space it filled.
    EXPECT_GT(frontOf(c), 42);
}

TEST_F(TrafficCarTest, AQueueKeepsItsDistance) {
    auto& end = waypoint({0, 0, 300}, "End");
    Car lead = car({0, 0, 12}, 0, true, "Lead");
    Car follower = car({0, 0, 0}, 0, true, "Follower");
    lead.ai->target = &end;
    follower.ai->target = &end;
    follower.ai->cruiseSpeed = 14;  // faster than the car in front
    auto& block = world().createObject("Block");
    // Halts the lead car with its near face at z 59.5, so the faster follower has to stop behind a
    // car, not behind a block.
    block.transform().setPosition({0, 1, 60});
    block.addComponent<engine::BoxCollider>().setSize({3, 2, 1});
    // Infinity makes the first measured gap the first minimum.
    float closest = std::numeric_limits<float>::infinity();
    for (int i = 0; i < 15 * 50; ++i) {
        fixedSteps(1);
        // Centre to centre less half a car on each side, 2.1 + 2.1; at the start that is 12 - 4.2
        // = 7.8 m.
        const float gap = lead.root->transform().position().z - follower.root->transform().position().z - 4.2f;
        closest = std::min(closest, gap);
    }
    EXPECT_GT(closest, 1.0f) << "the follower never ran into the lead car";
    EXPECT_LT(std::abs(follower.move->forwardSpeed()), 0.3f);
    EXPECT_LT(std::abs(lead.move->forwardSpeed()), 0.3f);
}

TEST_F(TrafficCarTest, WithoutATargetItHoldsItsBrakes) {
    Car c = car({0, 0, 0}, 0, true);
    run(2);
    // The test gives no inputs itself, so these come from the AI: with target left unset, no
    // throttle and the hand brake fully on.
    EXPECT_EQ(c.move->lastAccel(), 0);
    EXPECT_EQ(c.move->lastHandbrake(), 1);
    EXPECT_NEAR(c.root->transform().position().z, 0, 0.05f);
}

TEST_F(TrafficCarTest, APickIsStableAndSpreadOverTheChoices) {
    auto& from = waypoint({0, 0, 0});
    auto& l = waypoint({-10, 0, 10});
    auto& s = waypoint({0, 0, 10});
    auto& r = waypoint({10, 0, 10});
    from.next = {&l, &s, &r};
    std::set<kits::traffic::Waypoint*> seen;
    // The same two arguments must give the same node, while twelve different cars together have to
    // use all three.
    for (std::uint32_t car = 0; car < 12; ++car) {
        EXPECT_EQ(from.pick(car, 3), from.pick(car, 3));
        seen.insert(from.pick(car, 3));
    }
    EXPECT_EQ(seen.size(), 3u);
    // The destroyed node's entry stays in from.next, so pick() has to pass over a dead reference
    // and still find l or r.
    s.gameObject().destroy();
    step();
    for (std::uint32_t car = 0; car < 12; ++car) EXPECT_NE(from.pick(car, 0), nullptr) << "a gone node is skipped";
    // With no way on there is nothing to choose, and the answer is null.
    from.next.clear();
    EXPECT_EQ(from.pick(1, 1), nullptr);
}

}  // namespace
}  // namespace traffic_testing

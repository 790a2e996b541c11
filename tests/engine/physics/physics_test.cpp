// Queries: rays, sphere casts and overlaps with layer masks and triggers.

#include "engine/physics/physics.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <tuple>

#include "tests/engine/physics/physics_fixture.h"

namespace {

using engine::GameObject;
using engine::Physics;
using engine::RaycastHit;
using engine::Vector3;
using physics_testing::PhysicsTest;

// Every test starts from this row, so expected distances follow from it: wall centres stand at x =
// 5, 10 and 15 and each wall is 1 thick, which puts the near faces at 4.5, 9.5 and 14.5. The walls
// reach 2 up, down and to either side of the axis. Moving or resizing one changes numbers
// throughout the tests below.
class QueryTest : public PhysicsTest {
protected:
    // Three walls across the x axis, on layers 1, 2 and 3, and a trigger in front of them.
    QueryTest() {
        for (int i = 0; i < 3; ++i) {
            auto& wall = box("wall" + std::to_string(i + 1), {5.0f + i * 5, 0, 0}, {1, 4, 4});
            wall.setLayer(i + 1);
        }
        // The trigger's near face is at 1.5, ahead of wall1, so a query that wrongly counts
        // triggers reports it first.
        box("zone", {2, 0, 0}, {1, 4, 4}, true);
    }
};

// The mask holds one bit per layer: 1u << 2 takes layer 2 alone, so the ray goes through wall1 and
// reports wall2 at 10 - 0.5 = 9.5. Bits combine with |, as in the row that passes two walls and
// stops at wall3.
TEST_F(QueryTest, ARaycastFindsTheClosestColliderOnTheMasksLayers) {
    struct Case {
        std::uint32_t mask;
        bool triggers;
        const char* expected;  // nullptr: nothing
        float distance;
    };
    const Case cases[] = {
        {Physics::kAllLayers, false, "wall1", 4.5f},
        {Physics::kAllLayers, true, "zone", 1.5f},
        {1u << 2, false, "wall2", 9.5f},
        {(1u << 3) | (1u << 0), false, "wall3", 14.5f},
        {1u << 0, false, nullptr, 0},
    };
    for (const Case& c : cases) {
        RaycastHit hit;
        bool found = Physics::Raycast({0, 0, 0}, {1, 0, 0}, 100, c.mask, hit, c.triggers);
        // An ASSERT ends the test here, before a missing collider could be dereferenced below.
        ASSERT_EQ(found, c.expected != nullptr) << c.mask;
        if (!found) continue;
        EXPECT_EQ(hit.collider->name(), c.expected);
        EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
        // The ray starts at the origin and runs along +x, so the hit's x equals the distance
        // travelled, and the normal points back at the origin of the ray.
        EXPECT_NEAR(hit.point.x, c.distance, 1e-3f);
        EXPECT_NEAR(hit.normal.x, -1, 1e-3f);
    }
}

// Rays cast together answer as each would alone: the closest solid collider on
// the mask, no triggers, nothing for a ray that cannot be cast.
TEST_F(QueryTest, RaysCastTogetherAnswerAsEachAlone) {
    // The ball spans y 2.5 to 3.5, above the walls' tops at 2, so only the downward ray can meet
    // it.
    ball("ball", {3, 3, 0}, 0.5f, false);
    const float nan = std::nanf("");
    // Good and unusable rays are mixed in one batch, so a bad one must not shift or spoil the
    // answers of its neighbours. The ray starting at x = 12 runs backwards and meets wall2's far
    // face at 10.5, a distance of 1.5.
    const engine::PhysicsWorld::Ray rays[] = {
        {{0, 0, 0}, {1, 0, 0}, 100},      // wall1, past the trigger
        {{0, 0, 1}, {1, 0, 0}, 4.4f},     // short of it
        {{3, 6, 0}, {0, -1, 0}, 10},      // down onto the ball
        {{12, 0, 0}, {-1, 0, 0}, 20},     // back onto wall2 from inside wall3's gap
        {{0, 0, 0}, {0, 0, 0}, 10},       // no direction
        {{0, 0, 0}, {1, 0, 0}, nan},      // no distance
        {{0, 0, 0}, {1, 0, 0}, -1},
        {{0, 0, 1.5f}, {20, 0, 0}, 100},  // a long direction
    };
    for (std::uint32_t mask : {Physics::kAllLayers, 1u << 2, (1u << 0) | (1u << 3)}) {
        SCOPED_TRACE(mask);
        // Results are matched to rays by index, so both arrays need one slot for each ray.
        std::array<RaycastHit, std::size(rays)> hits{};
        std::array<bool, std::size(rays)> found{};
        int count = Physics::RaycastMany(rays, mask, hits, found);
        int alone = 0;
        for (std::size_t i = 0; i < std::size(rays); ++i) {
            SCOPED_TRACE(i);
            RaycastHit hit;
            const bool one = Physics::Raycast(rays[i].origin, rays[i].direction, rays[i].maxDistance, mask, hit);
            alone += one;
            ASSERT_EQ(found[i], one);
            // For a miss only the found flag is compared; what the batch leaves in that hit slot
            // is not part of the check.
            if (!one) continue;
            EXPECT_EQ(hits[i].collider, hit.collider);
            EXPECT_NEAR(hits[i].distance, hit.distance, 1e-5f);
            EXPECT_NEAR(hits[i].point.x, hit.point.x, 1e-5f);
            EXPECT_NEAR(hits[i].point.y, hit.point.y, 1e-5f);
            EXPECT_NEAR(hits[i].normal.x, hit.normal.x, 1e-5f);
            EXPECT_NEAR(hits[i].normal.y, hit.normal.y, 1e-5f);
        }
        EXPECT_EQ(count, alone);
        // Without this, a mask on which both ways found nothing would pass as agreement. The first
        // ray meets a wall under each of the three masks.
        EXPECT_GT(alone, 0);
    }
}

// The first wall's face is at 4.5, so 4.4 stops just short and 4.6 just reaches it. The direction
// of length 20 must neither stretch the reach nor scale the result: measured in direction lengths,
// the hit would be at 4.5 / 20 = 0.225.
TEST_F(QueryTest, MaxDistanceAndDirectionLengthAreRespected) {
    RaycastHit hit;
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {1, 0, 0}, 4.4f, Physics::kAllLayers, hit));
    EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {20, 0, 0}, 4.6f, Physics::kAllLayers, hit));
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    // Bad input finds nothing and does not crash.
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 0}, 10, Physics::kAllLayers, hit));
    EXPECT_FALSE(Physics::Raycast({std::nanf(""), 0, 0}, {1, 0, 0}, 10, Physics::kAllLayers, hit));
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {1, 0, 0}, -1, Physics::kAllLayers, hit));
}

TEST_F(QueryTest, RaycastAllListsEveryColliderClosestFirst) {
    auto hits = Physics::RaycastAll({0, 0, 0}, {1, 0, 0}, 100, Physics::kAllLayers, true);
    std::vector<std::string> names;
    for (const RaycastHit& h : hits) names.push_back(h.collider->name());
    EXPECT_EQ(names, (std::vector<std::string>{"zone", "wall1", "wall2", "wall3"}));
    // With the trigger argument left out, and only layer 2 in the mask, wall2 alone remains.
    EXPECT_EQ(Physics::RaycastAll({0, 0, 0}, {1, 0, 0}, 100, 1u << 2).size(), 1u);
}

TEST_F(QueryTest, ASphereCastMeetsWhatARayWouldMiss) {
    RaycastHit hit;
    // The ray passes above the walls; a sphere of radius 1 clips their tops.
    EXPECT_FALSE(Physics::Raycast({0, 2.5f, 0}, {1, 0, 0}, hit));
    // The sphere's lowest point travels at y = 1.5, below the wall's top edge at (4.5, 2). Its
    // centre is 0.5 above that edge, so they touch when the centre is √(1 - 0.25) ≈ 0.87 short of
    // it, after about 3.63. A head-on contact would come at 3.5, hence the lower bound.
    ASSERT_TRUE(Physics::SphereCast({0, 2.5f, 0}, 1, {1, 0, 0}, hit));
    EXPECT_EQ(hit.collider->name(), "wall1");
    EXPECT_NEAR(hit.point.y, 2, 0.05f);
    EXPECT_GT(hit.distance, 3.5f);
    EXPECT_LT(hit.distance, 5.0f);
}

TEST_F(QueryTest, OverlapSphereListsTouchingCollidersInCreationOrder) {
    // The sphere covers x 4.5 to 10.5. Both walls lie 2 from its centre, so distance cannot decide
    // their order; only creation order can.
    auto found = Physics::OverlapSphere({7.5f, 0, 0}, 3, Physics::kAllLayers);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0]->name(), "wall1");
    EXPECT_EQ(found[1]->name(), "wall2");
    // This sphere sits wholly inside the trigger, which is left out unless the last argument asks
    // for it.
    EXPECT_EQ(Physics::OverlapSphere({2, 0, 0}, 0.5f).size(), 0u);
    EXPECT_EQ(Physics::OverlapSphere({2, 0, 0}, 0.5f, Physics::kAllLayers, true).size(), 1u);
}

// No step runs between the changes and the queries, so a query itself has to pick up pending moves
// and new colliders. The moved wall's top is at 10 + 2 = 12.
TEST_F(QueryTest, QueriesSeeWhatGameCodeJustBuiltOrMoved) {
    GameObject::find("wall1")->transform().setPosition({5, 10, 0});
    box("fresh", {3, 0, 0}, {1, 1, 1});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {1, 0, 0}, hit));
    EXPECT_EQ(hit.collider->name(), "fresh");
    ASSERT_TRUE(Physics::Raycast({5, 20, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider->name(), "wall1");
    EXPECT_NEAR(hit.point.y, 12, 1e-3f);
}

TEST_F(QueryTest, ADisabledColliderIsNotFound) {
    // The change must count without a step, and the ray then goes on to the next wall.
    GameObject::find("wall1")->getComponent<engine::Collider>()->setEnabled(false);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {1, 0, 0}, hit));
    EXPECT_EQ(hit.collider->name(), "wall2");
}

// A body's child colliders answer each for its own layer, whatever the body's
// object is on: a mask that takes a child finds it, one that takes only the
// body's layer finds nothing, and a child moved to another layer answers there.
TEST_F(QueryTest, ACompoundsChildrenAnswerOnTheirOwnLayers) {
    auto& car = GameObject::create("car");
    // At z = 10 the car is clear of the walls, which end at z = 2.
    car.transform().setPosition({0, 0, 10});
    car.setLayer(7);
    car.addComponent<engine::Rigidbody>().setIsKinematic(true);
    // The parts fill y 0.5 to 1.5 and -1.5 to -0.5, so a query at height 1 or -1 can meet just one
    // of them.
    for (auto [name, y, layer] : {std::tuple{"upper", 1.0f, 4}, std::tuple{"lower", -1.0f, 5}}) {
        auto& part = GameObject::create(name, &car.transform());
        part.transform().setLocalPosition({0, y, 0});
        part.setLayer(layer);
        part.addComponent<engine::BoxCollider>().setSize({1, 1, 1});
    }
    struct Case {
        std::uint32_t mask;
        float y;               // the height the queries pass at
        const char* expected;  // nullptr: nothing
    };
    const Case cases[] = {
        {1u << 4, 1, "upper"},          {1u << 5, -1, "lower"},         {1u << 4, -1, nullptr},
        {1u << 7, 1, nullptr},          {(1u << 7) | (1u << 5), -1, "lower"},
        {Physics::kAllLayers, 1, "upper"},
    };
    // The single ray, the sphere cast and the batch must agree on each case. A failed ASSERT
    // leaves only this lambda, so the remaining cases still run.
    auto check = [](const Case& c) {
        SCOPED_TRACE(testing::Message() << c.mask << " at " << c.y);
        const Vector3 from{-5, c.y, 10};
        RaycastHit ray, cast;
        const bool rayFound = Physics::Raycast(from, {1, 0, 0}, 20, c.mask, ray);
        const bool castFound = Physics::SphereCast(from, 0.2f, {1, 0, 0}, cast, 20, c.mask);
        const engine::PhysicsWorld::Ray together[] = {{from, {1, 0, 0}, 20}};
        std::array<RaycastHit, 1> hits{};
        std::array<bool, 1> found{};
        Physics::RaycastMany(together, c.mask, hits, found);
        ASSERT_EQ(rayFound, c.expected != nullptr);
        ASSERT_EQ(castFound, rayFound);
        ASSERT_EQ(found[0], rayFound);
        if (!rayFound) return;
        EXPECT_EQ(ray.collider->name(), c.expected);
        EXPECT_EQ(cast.collider->name(), c.expected);
        EXPECT_EQ(hits[0].collider->name(), c.expected);
        // The rays start at x = -5 and the parts' faces are at -0.5. The cast's distance is not
        // compared, since its sphere touches 0.2 earlier.
        EXPECT_NEAR(ray.distance, 4.5f, 1e-3f);
    };
    for (const Case& c : cases) check(c);
    // The layer changes after queries have already seen the compound, so an answer remembered from
    // the old layer would show up in the second case.
    GameObject::find("upper")->setLayer(6);
    for (const Case& c : {Case{1u << 6, 1, "upper"}, Case{1u << 4, 1, nullptr}}) check(c);
}

}  // namespace

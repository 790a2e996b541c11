// World and local space through parents.

#include <gtest/gtest.h>

#include "tests/support/engine_test.h"

namespace {

using testing_support::EngineTest;
using engine::Quaternion;
using engine::Vector3;

// Checks how a transform's world placement comes out of its local values and its parents, what
// reparenting keeps, how objects are found by name, and how versions and matrices follow a change.
// Objects are created in the world of the EngineTest fixture and moved through one side, local or
// world, then read through the other. Vectors are compared per axis to within 1e-4, because
// rotations leave small rounding errors. The Quaternion test is plain arithmetic and runs without
// the fixture.
void expectNear(Vector3 a, Vector3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

using TransformTest = EngineTest;

TEST_F(TransformTest, ChildPositionComposesParentRotationScaleAndPosition) {
    auto& parent = engine::GameObject::create("p");
    parent.transform().setPosition({10, 0, 0});
    parent.transform().setLocalEulerAngles({0, 90, 0});
    parent.transform().setLocalScale({2, 2, 2});
    auto& child = engine::GameObject::create("c", &parent.transform());
    child.transform().setLocalPosition({0, 0, 1});
    // Forward (z) of a parent turned 90° about y points along +x; doubled by the scale.
    expectNear(child.transform().position(), {12, 0, 0});
    child.transform().setPosition({10, 5, 0});
    // The way back undoes the parent in reverse order: (10, 5, 0) less the position is (0, 5, 0),
    // the turn about y leaves that alone, and halving for the scale gives 2.5.
    expectNear(child.transform().localPosition(), {0, 2.5f, 0});
    // On the way out (1, 2, 3) is scaled to (2, 4, 6), turned to (6, 4, -2) and moved to (16, 4,
    // -2); the inverse has to undo all three steps.
    expectNear(parent.transform().inverseTransformPoint(parent.transform().transformPoint({1, 2, 3})), {1, 2, 3});
}

TEST_F(TransformTest, ReparentingKeepsWorldPlacementUnlessAsked) {
    auto& a = engine::GameObject::create("a");
    a.transform().setPosition({5, 0, 0});
    auto& b = engine::GameObject::create("b");
    b.transform().setPosition({1, 1, 1});
    // By default the world position is held and the local one recomputed: (1, 1, 1) - (5, 0, 0) =
    // (-4, 1, 1).
    b.transform().setParent(&a.transform());
    expectNear(b.transform().position(), {1, 1, 1});
    expectNear(b.transform().localPosition(), {-4, 1, 1});
    // With false the local values are held instead, so (-4, 1, 1) is now read directly as a world
    // position.
    b.transform().setParent(nullptr, false);
    expectNear(b.transform().position(), {-4, 1, 1});
    EXPECT_EQ(a.transform().childCount(), 0);
}

TEST_F(TransformTest, ReparentingUnderOwnDescendantIsRefused) {
    auto& a = engine::GameObject::create("a");
    auto& b = engine::GameObject::create("b", &a.transform());
    // Accepting this would close a loop, a under b under a, and a walk up the parents would never
    // reach a root. The call leaves both links as they were.
    a.transform().setParent(&b.transform());
    EXPECT_EQ(a.transform().parent(), nullptr);
    EXPECT_EQ(b.transform().parent(), &a.transform());
}

// The shooter's "is this hit mine" checks rely on a transform counting as its own child.
TEST_F(TransformTest, IsChildOfHoldsForItselfAndEveryAncestorOnly) {
    auto& root = engine::GameObject::create("root");
    auto& arm = engine::GameObject::create("arm", &root.transform());
    auto& hand = engine::GameObject::create("hand", &arm.transform());
    auto& other = engine::GameObject::create("other", &root.transform());
    struct Case {
        engine::GameObject& of;
        engine::GameObject& under;
        bool is;
    };
    // The tree is root over arm and other, with hand under arm. Sharing an ancestor is not enough:
    // hand and other both hang under root, yet neither is a child of the other.
    const Case cases[] = {
        {hand, hand, true},  {hand, arm, true},   {hand, root, true}, {arm, hand, false},
        {root, arm, false},  {hand, other, false}, {other, arm, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.of.transform().isChildOf(c.under.transform()), c.is) << c.of.name() << " under " << c.under.name();
}

TEST_F(TransformTest, FindsByNameAndPath) {
    auto& a = engine::GameObject::create("Root");
    auto& b = engine::GameObject::create("Mid", &a.transform());
    auto& c = engine::GameObject::create("Leaf", &b.transform());
    EXPECT_EQ(a.transform().find("Mid/Leaf"), &c.transform());
    EXPECT_EQ(a.transform().find("Leaf"), nullptr) << "direct children only without a path";
    EXPECT_EQ(world().find("Root/Mid/Leaf"), &c);
    EXPECT_EQ(world().find("Leaf"), &c);
    // Only Mid is switched off; Leaf disappears from the search because an inactive ancestor makes
    // it inactive too.
    b.setActive(false);
    EXPECT_EQ(world().find("Leaf"), nullptr) << "inactive objects are not found";
    EXPECT_EQ(world().find("Leaf", true), &c);
}

TEST(Quaternion, EulerRoundTripsAndRotatesVectors) {
    struct Case {
        Vector3 euler;
    } cases[] = {{{0, 0, 0}}, {{30, 0, 0}}, {{0, 45, 0}}, {{0, 0, 200}}, {{10, 20, 30}}, {{80, 170, 350}}};
    // One rotation has many Euler triples (350° and -10° are the same turn), so the angles read
    // back are not compared with the input. They must instead be stable on a second trip and turn
    // a vector the same way.
    for (const auto& c : cases) {
        Vector3 back = Quaternion::euler(c.euler).eulerAngles();
        Vector3 again = Quaternion::euler(back).eulerAngles();
        expectNear(back, again);
        Quaternion q1 = Quaternion::euler(c.euler), q2 = Quaternion::euler(back);
        expectNear(q1 * Vector3{1, 2, 3}, q2 * Vector3{1, 2, 3});
    }
    expectNear(Quaternion::euler({0, 0, 90}) * Vector3{1, 0, 0}, {0, 1, 0});
    expectNear(Quaternion::euler({0, 90, 0}) * Vector3{0, 0, 1}, {1, 0, 0});
}

}  // namespace

namespace {

using TransformVersionTest = testing_support::EngineTest;

TEST_F(TransformVersionTest, VersionChangesWithOwnAndAncestorMovesOnly) {
    auto& parent = engine::GameObject::create("parent");
    auto& child = engine::GameObject::create("child", &parent.transform());
    auto& other = engine::GameObject::create("other");
    // Versions are compared only for being equal or different; the tests rely on no particular
    // number or step.
    auto childBefore = child.transform().version();
    auto otherBefore = other.transform().version();
    parent.transform().setPosition({1, 2, 3});
    EXPECT_NE(child.transform().version(), childBefore) << "a parent's move moves the child in the world";
    EXPECT_EQ(other.transform().version(), otherBefore);
    auto parentBefore = parent.transform().version();
    child.transform().setLocalPosition({0, 1, 0});
    EXPECT_EQ(parent.transform().version(), parentBefore) << "a child's move leaves its parent alone";
}

TEST_F(TransformVersionTest, CachedMatrixFollowsTheChainAfterEveryKindOfChange) {
    auto& parent = engine::GameObject::create("parent");
    auto& child = engine::GameObject::create("child", &parent.transform());
    child.transform().setLocalPosition({0, 0, 2});
    parent.transform().setLocalEulerAngles({0, 90, 0});
    parent.transform().setLocalScale({2, 2, 2});
    auto check = [&] {
        engine::Vector3 viaMatrix = child.transform().localToWorldMatrix().multiplyPoint({0, 0, 0});
        engine::Vector3 direct = child.transform().position();
        EXPECT_NEAR(viaMatrix.x, direct.x, 1e-4f);
        EXPECT_NEAR(viaMatrix.y, direct.y, 1e-4f);
        EXPECT_NEAR(viaMatrix.z, direct.z, 1e-4f);
    };
    // This first read matters: a matrix kept from here and not refreshed would fail the checks
    // after the later changes.
    check();
    parent.transform().translate({5, 0, 0});
    check();
    auto& other = engine::GameObject::create("other");
    other.transform().setPosition({0, 10, 0});
    // The local (0, 0, 2) is kept under the new parent, which puts the child at (0, 10, 2) in the
    // world.
    child.transform().setParent(&other.transform(), false);
    check();
    engine::Vector3 p = child.transform().position();
    EXPECT_NEAR(p.y, 10, 1e-4f);
    engine::Matrix4x4 m = child.transform().localToWorldMatrix();
    // The child's world position taken back through its own matrix must land on its origin.
    engine::Vector3 back = m.inverse().multiplyPoint(p);
    EXPECT_NEAR(back.x, 0, 1e-4f);
    EXPECT_NEAR(back.z, 0, 1e-4f);
}

}  // namespace

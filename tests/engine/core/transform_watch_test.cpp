// Watching transforms: what a change lists, once until the list is cleared,
// and either side going first.

#include "engine/core/transform_watch.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "tests/support/engine_test.h"

namespace {

using engine::GameObject;
using engine::MovedTransforms;
using engine::TransformWatch;
using testing_support::EngineTest;

using TransformWatchTest = EngineTest;

/// The watches listed, without the entries of watches that stopped.
std::vector<const TransformWatch*> live(const MovedTransforms& list) {
    std::vector<const TransformWatch*> out;
    for (const TransformWatch* w : list.listed())
        if (w) out.push_back(w);
    return out;
}

TEST_F(TransformWatchTest, EachKindOfChangeListsTheWatchesBelowItOnce) {
    struct Case {
        const char* what;
        std::function<void(GameObject& root, GameObject& child, GameObject& other)> change;
        bool rootListed, childListed;
    };
    const std::vector<Case> cases = {
        {"own position", [](GameObject&, GameObject& c, GameObject&) { c.transform().setLocalPosition({1, 0, 0}); },
         false, true},
        {"ancestor's rotation",
         [](GameObject& r, GameObject&, GameObject&) { r.transform().setLocalEulerAngles({0, 30, 0}); }, true, true},
        {"ancestor's scale", [](GameObject& r, GameObject&, GameObject&) { r.transform().setLocalScale({2, 2, 2}); },
         true, true},
        {"a new parent",
         [](GameObject&, GameObject& c, GameObject& o) { c.transform().setParent(&o.transform(), false); }, false,
         true},
        {"a quiet set, settled",
         [](GameObject&, GameObject& c, GameObject&) {
             const auto since = engine::Transform::latestVersion();
             c.transform().setLocalQuietly({0, 2, 0}, {});
             c.transform().settle(since);
         },
         false, true},
        {"another transform", [](GameObject&, GameObject&, GameObject& o) { o.transform().translate({1, 1, 1}); },
         false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto& root = GameObject::create("root");
        auto& child = GameObject::create("child", &root.transform());
        auto& other = GameObject::create("other");
        MovedTransforms list;
        TransformWatch onRoot, onChild, secondOnChild;
        onRoot.watch(root.transform(), list);
        onChild.watch(child.transform(), list);
        secondOnChild.watch(child.transform(), list);
        EXPECT_TRUE(list.empty());
        c.change(root, child, other);
        c.change(root, child, other);  // twice: still listed once
        std::vector<const TransformWatch*> expected;
        if (c.rootListed) expected.push_back(&onRoot);
        // A transform's watches are listed newest first.
        if (c.childListed) expected.insert(expected.end(), {&secondOnChild, &onChild});
        EXPECT_EQ(live(list), expected);
        EXPECT_EQ(list.empty(), expected.empty());
        list.clear();
        EXPECT_TRUE(list.empty());
        child.transform().translate({0, 0, 1});  // after clearing, a change lists again
        EXPECT_EQ(live(list), (std::vector<const TransformWatch*>{&secondOnChild, &onChild}));
        onChild.stop();
        onRoot.stop();
        secondOnChild.stop();
    }
}

TEST_F(TransformWatchTest, AWatchThatStopsOrWhoseTransformGoesLeavesTheList) {
    MovedTransforms list;
    auto& a = GameObject::create("a");
    auto& b = GameObject::create("b");
    TransformWatch onA;
    auto onB = std::make_unique<TransformWatch>();
    onA.watch(a.transform(), list);
    onB->watch(b.transform(), list);
    a.transform().translate({1, 0, 0});
    b.transform().translate({1, 0, 0});
    ASSERT_EQ(live(list).size(), 2u);

    onB.reset();  // the watch goes first: its entry reads nullptr
    EXPECT_EQ(live(list), (std::vector<const TransformWatch*>{&onA}));
    b.transform().translate({1, 0, 0});  // and b lists nothing any more
    EXPECT_EQ(live(list), (std::vector<const TransformWatch*>{&onA}));

    // The transform goes first (its object removed at the end of the frame):
    // the watch stops and leaves the list.
    a.destroy();
    step(1);
    EXPECT_EQ(onA.watched(), nullptr);
    EXPECT_TRUE(list.empty());
    onA.stop();  // stopping again is harmless

    // Watching another transform moves the watch over.
    auto& c = GameObject::create("c");
    onA.watch(b.transform(), list);
    onA.watch(c.transform(), list);
    b.transform().translate({1, 0, 0});
    EXPECT_TRUE(list.empty());
    c.transform().translate({1, 0, 0});
    EXPECT_EQ(live(list), (std::vector<const TransformWatch*>{&onA}));
    onA.stop();
}

}  // namespace

// A marked object outlives scene loads; its neighbours do not.

#include <gtest/gtest.h>

#include "engine/core/scene.h"
#include "game/dont_distroy.h"
#include "tests/support/engine_test.h"

namespace {

// Loads a scene holding a marked keeper with a child and an unmarked neighbour, then loads another
// scene over it twice. The keeper and its child must still be there after both loads, while the
// neighbour must be gone.
class DontDistroyTest : public testing_support::EngineTest {};

TEST_F(DontDistroyTest, SurvivesEverySceneLoad) {
    world().scenes().setBuildList({{"first", nullptr, [] {
                                        auto& keeper = engine::GameObject::create("Keeper");
                                        keeper.addComponent<dontDistroy>();
                                        engine::GameObject::create("Child", &keeper.transform());
                                        engine::GameObject::create("Other");
                                    }},
                                   {"second", nullptr, [] { engine::GameObject::create("Second"); }}});
    ASSERT_TRUE(world().scenes().loadSceneNow(0));
    // A Ref turns false once its object is destroyed, so it can still be tested after the load,
    // where a raw pointer would dangle.
    engine::Ref<engine::GameObject> keeper(world().find("Keeper"));
    engine::Ref<engine::GameObject> other(world().find("Other"));
    ASSERT_TRUE(keeper && other);
    // The second pass loads "second" over itself, which shows that the mark still holds for an
    // object already carried over once.
    for (int load = 0; load < 2; ++load) {
        auto op = world().scenes().loadSceneAsync("second");
        while (!op->isDone()) step();
        EXPECT_TRUE(keeper) << "load " << load;
        EXPECT_NE(keeper->transform().find("Child"), nullptr) << "with its subtree";
        EXPECT_FALSE(other);
    }
}

}  // namespace

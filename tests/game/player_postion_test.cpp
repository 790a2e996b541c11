// Return points are handed out in order, once each, and only while a list is in the scene.

#include <gtest/gtest.h>

#include "game/player_postion.h"
#include "tests/support/engine_test.h"

namespace {

class PlayerPostionTest : public testing_support::EngineTest {
protected:
    engine::Transform& walker() { return world().createObject("Walker").transform(); }
};

TEST_F(PlayerPostionTest, HandsOutPointsInOrderOnceEach) {
    auto& list = world().createObject("ReturnPoints").addComponent<PlayerPostion>();
    for (float x : {20.0f, 30.0f}) {
        auto& p = world().createObject("Point", &list.transform());
        p.transform().setPosition({x, 1, 2});
        p.transform().setEulerAngles({0, 45, 0});
        list.array.emplace_back(&p.transform());
    }
    engine::Transform& t = walker();
    const float expectedX[] = {20, 30, 30};  // the third return finds every point used
    for (float x : expectedX) {
        PlayerPostion::addCharHere(&t);
        EXPECT_EQ(t.position(), (engine::Vector3{x, 1, 2}));
        EXPECT_NEAR(t.eulerAngles().y, 45, 1e-3);
    }
}

TEST_F(PlayerPostionTest, WithoutAListOrWithAMissingPointTheCharacterStays) {
    engine::Transform& t = walker();
    t.setPosition({1, 2, 3});
    PlayerPostion::addCharHere(&t);
    EXPECT_EQ(t.position(), (engine::Vector3{1, 2, 3}));
    PlayerPostion::addCharHere(nullptr);  // must not fault

    auto& list = world().createObject("ReturnPoints").addComponent<PlayerPostion>();
    list.array.emplace_back();  // an empty slot in the scene
    auto& p = world().createObject("Point");
    p.transform().setPosition({9, 9, 9});
    list.array.emplace_back(&p.transform());
    PlayerPostion::addCharHere(&t);
    EXPECT_EQ(t.position(), (engine::Vector3{1, 2, 3}));
    EXPECT_TRUE(log.contains("PlayerPostion: return point 0 is missing"));
    PlayerPostion::addCharHere(&t);
    EXPECT_EQ(t.position(), (engine::Vector3{9, 9, 9})) << "the empty slot is used up";
}

}  // namespace

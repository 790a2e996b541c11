// A hazard ends 15 s after it was first enabled; switching it off and on again does not put that off.

#include <gtest/gtest.h>

#include "game/self_disable.h"
#include "tests/support/engine_test.h"

namespace {

class SelfDisableTest : public testing_support::EngineTest {};

TEST_F(SelfDisableTest, DestroyedFifteenSecondsAfterTheFirstEnabling) {
    struct Case {
        const char* name;
        bool switchedOffAndOn;  // disabled at 5 s, enabled again at 10 s
    };
    const Case cases[] = {{"left enabled", false}, {"disabled at 5 s, enabled at 10 s", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& o = world().createObject("Hazard");
        auto& s = o.addComponent<SelfDisable>();
        engine::Ref<engine::GameObject> object(&o);
        step();
        advance(5);
        if (c.switchedOffAndOn) s.setEnabled(false);
        advance(5);
        if (c.switchedOffAndOn) s.setEnabled(true);
        advance(4.9);
        EXPECT_TRUE(object);
        advance(0.2);
        EXPECT_FALSE(object);
        testing_support::resetProcessState();
    }
}

TEST_F(SelfDisableTest, AnObjectActivatedLaterCountsFromItsActivation) {
    auto& o = world().createObject("Hazard");
    o.setActive(false);
    o.addComponent<SelfDisable>();
    engine::Ref<engine::GameObject> object(&o);
    advance(20);
    ASSERT_TRUE(object) << "an inactive object has not been enabled yet";
    o.setActive(true);
    advance(14.9);
    EXPECT_TRUE(object);
    advance(0.2);
    EXPECT_FALSE(object);
}

}  // namespace

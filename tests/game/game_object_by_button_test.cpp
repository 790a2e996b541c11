// The keyboard toggle flips its target once per press.

#include <gtest/gtest.h>

#include <string>

#include "engine/core/property_registry.h"
#include "game/game_object_by_button.h"
#include "tests/support/engine_test.h"

namespace {

// Drives a keyboard toggle through simulated key presses and watches whether its lamp is active.
// The constructor configures the component by text through the property registry and runs one
// frame, so the tests begin with a started toggle on T and an active lamp. The tests then cover
// presses of different lengths, another key, a destroyed target and a refused key name.
class GameObjectByButtonTest : public testing_support::EngineTest {
protected:
    GameObjectByButtonTest() {
        auto& o = world().createObject("Toggle");
        toggle = &o.addComponent<GameObjectByButton>();
        // The lamp is made before its name is given to the field below, so the name has an object
        // to refer to.
        target = &world().createObject("Lamp");
        EXPECT_TRUE(set("key", "T"));
        EXPECT_TRUE(set("target", "Lamp"));
        step();
    }
    // The reason for a refusal is dropped, so callers learn only whether the text was accepted.
    bool set(std::string_view field, std::string_view text) {
        std::string error;
        return engine::PropertyRegistry::global().setText(*toggle, field, text, error);
    }
    std::string get(std::string_view field) {
        engine::Value v;
        std::string error;
        EXPECT_TRUE(engine::PropertyRegistry::global().get(*toggle, field, v, error)) << error;
        return engine::formatValue(v);
    }
    GameObjectByButton* toggle = nullptr;
    engine::GameObject* target = nullptr;
};

TEST_F(GameObjectByButtonTest, TogglesOncePerPressHoweverLongHeld) {
    struct Case {
        int heldFrames;
    };
    // A toggle that flipped on every held frame would end where it began after 2 or 90 frames, so
    // the even lengths expose it.
    const Case cases[] = {{1}, {2}, {90}};
    // The lamp starts active, so the three presses should leave it off, on and off.
    bool expected = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heldFrames);
        world().input().press(engine::KeyCode::T);
        step(c.heldFrames);
        expected = !expected;
        EXPECT_EQ(target->activeSelf(), expected);
        world().input().release(engine::KeyCode::T);
        step(3);
        EXPECT_EQ(target->activeSelf(), expected) << "releasing changes nothing";
    }
}

TEST_F(GameObjectByButtonTest, OtherKeysAndAMissingTargetDoNothing) {
    world().input().press(engine::KeyCode::Y);
    step();
    EXPECT_TRUE(target->activeSelf());
    target->destroy();
    // Lets the destruction finish before the press, so the toggle meets a target that is really
    // gone.
    step();
    world().input().press(engine::KeyCode::T);
    step();  // must not fault
}

TEST_F(GameObjectByButtonTest, AnUnknownKeyNameIsRefusedWithAReason) {
    std::string error;
    EXPECT_FALSE(engine::PropertyRegistry::global().set(*toggle, "key", engine::Value("NoSuchKey"), error));
    EXPECT_NE(error.find("NoSuchKey"), std::string::npos);
    // A refused name must leave the earlier key in place.
    EXPECT_EQ(get("key"), "T");
}

}  // namespace

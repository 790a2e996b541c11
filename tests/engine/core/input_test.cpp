// Key presses become per-frame snapshots; key names.

#include <gtest/gtest.h>

#include "engine/core/input.h"
#include "tests/support/engine_test.h"

namespace {

using testing_support::EngineTest;
using engine::KeyCode;

using InputTest = EngineTest;

TEST_F(InputTest, DownAndUpLastOneFrameHeldLastsUntilRelease) {
    auto& input = world().input();
    // A press is only queued here. The next step turns it into the snapshot that the static
    // queries read.
    input.press(KeyCode::Escape);
    step();
    EXPECT_TRUE(engine::Input::GetKeyDown(KeyCode::Escape));
    EXPECT_TRUE(engine::Input::GetKey(KeyCode::Escape));
    // With no new event, this step ends the "down" state but keeps the key held until the release
    // below is processed.
    step();
    EXPECT_FALSE(engine::Input::GetKeyDown(KeyCode::Escape));
    EXPECT_TRUE(engine::Input::GetKey(KeyCode::Escape));
    input.release(KeyCode::Escape);
    step();
    EXPECT_TRUE(engine::Input::GetKeyUp(KeyCode::Escape));
    EXPECT_FALSE(engine::Input::GetKey(KeyCode::Escape));
    // Both presses fall before the same step, so they collapse into one "down" for that frame.
    input.press(KeyCode::L);
    input.press(KeyCode::L);  // a repeat is not a second press
    step();
    EXPECT_TRUE(engine::Input::GetKeyDown(KeyCode::L));
}

TEST(KeyNames, ParseBothCasesAndRejectUnknown) {
    EXPECT_EQ(engine::parseKey("escape"), KeyCode::Escape);
    EXPECT_EQ(engine::parseKey("Escape"), KeyCode::Escape);
    EXPECT_EQ(engine::parseKey("L"), KeyCode::L);
    EXPECT_EQ(engine::parseKey("f"), KeyCode::F);
    EXPECT_EQ(engine::parseKey("7"), KeyCode::Alpha7);
    EXPECT_EQ(engine::parseKey("space"), KeyCode::Space);
    // Unknown and empty names give a result that tests false, not some default key.
    EXPECT_FALSE(engine::parseKey("hyperdrive"));
    EXPECT_FALSE(engine::parseKey(""));
    // Parsing accepts "f" too, but the name comes back in upper case.
    EXPECT_EQ(engine::keyName(KeyCode::F), "F");
}

}  // namespace

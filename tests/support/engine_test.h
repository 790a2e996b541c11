#pragma once
// Every test case runs as a fresh process would: statics back to their
// compiled-in values, a new world on the deterministic clock, settings in memory.

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "engine/core/log.h"
#include "engine/store/settings_store.h"
#include "engine/core/world.h"

namespace testing_support {

/// Puts the process in the state a fresh start of the game has: every
/// registered static back to its compiled-in value (Statics::resetAll), then
/// the identifiers the host hands the engine at start-up.
void resetProcessState();

/// Runs after every frame `EngineTest::step` runs; the kits' tests wait for
/// the backend there (tests/support/kits_test.cpp), as the headless host does.
std::function<void()>& afterEachFrame();

class EngineTest : public ::testing::Test {
protected:
    static constexpr double kFrame = 1.0 / 60.0;

    EngineTest();
    ~EngineTest() override;

    engine::World& world() { return *m_world; }
    engine::SettingsStore& store() { return *m_store; }
    /// Runs `count` frames of `seconds` each; backend work started in a frame ends before the next.
    void step(int count = 1, double seconds = kFrame);
    /// Runs frames of kFrame until `seconds` of unscaled frame time have passed.
    void advance(double seconds);
    /// Exactly `count` fixed steps, one frame of fixedDeltaTime each (at time scale 1).
    void fixedSteps(int count) { step(count, world().fixedDeltaTime()); }

    engine::LogCapture log;

private:
    std::unique_ptr<engine::SettingsStore> m_store;
    std::unique_ptr<engine::World> m_world;
};

}  // namespace testing_support

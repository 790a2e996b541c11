/*
 * Builds and tears down the surroundings of one engine test: process statics, an in-memory
 * settings store, a world, and a log clock that reads that world's time. Tests then move time only
 * through step, which runs a frame and then the optional hook; advance converts seconds into such
 * frames.
 */
#include "tests/support/engine_test.h"

#include <cmath>

#include "deployment_settings.h"
#include "engine/core/statics.h"
#include "engine/device/application.h"
#include "engine/device/system_info.h"
#include "tests/support/recorder.h"

namespace testing_support {

void resetProcessState() {
    engine::Statics::resetAll();
    // The desktop identifiers the game's host hands over, as a fresh start has them.
    engine::Application::setIdentifier(deployment::kApplicationIdentifier);
    engine::SystemInfo::setDeviceUniqueIdentifier(deployment::kDesktopDeviceIdentifier);
    engine::SystemInfo::setDeviceModel(deployment::kDesktopDeviceModel);
}

std::function<void()>& afterEachFrame() {
    static std::function<void()> hook;
    return hook;
}

EngineTest::EngineTest() {
    resetProcessState();
    m_store = engine::SettingsStore::inMemory();
    engine::Settings::install(m_store.get());
    m_world = std::make_unique<engine::World>();
    engine::World* w = m_world.get();
    engine::Log::setClock([w] { return w->time(); });
}

EngineTest::~EngineTest() {
    // The world goes first, while its settings store is still installed. The clock is removed next
    // because it holds a raw pointer to that world.
    m_world.reset();
    engine::Log::setClock(nullptr);
    engine::Settings::install(nullptr);
    resetProcessState();
}

void EngineTest::step(int count, double seconds) {
    for (int i = 0; i < count; ++i) {
        m_world->frame(seconds);
        if (auto& hook = afterEachFrame()) hook();
    }
}

// Rounds to the nearest whole frame, so 0.1 s gives 6 frames even if the division lands just below
// 6.
void EngineTest::advance(double seconds) { step(static_cast<int>(std::llround(seconds / kFrame))); }

}  // namespace testing_support

namespace testing_support {

std::vector<std::string>& recorded() {
    static std::vector<std::string> events;
    return events;
}

}  // namespace testing_support

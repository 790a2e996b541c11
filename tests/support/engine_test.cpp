#include "tests/support/engine_test.h"

#include <cmath>

#include "app/game_setup.h"
#include "engine/core/statics.h"
#include "engine/device/application.h"
#include "engine/device/system_info.h"
#include "tests/support/recorder.h"
#include "kits/backend/task.h"

namespace testing_support {

void resetProcessState() {
    engine::Statics::resetAll();
    const app::Identifiers ids = app::deploymentIdentifiers();
    engine::Application::setIdentifier(ids.application);
    engine::SystemInfo::setDeviceUniqueIdentifier(ids.device);
    engine::SystemInfo::setDeviceModel(ids.deviceModel);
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
    m_world.reset();
    engine::Log::setClock(nullptr);
    engine::Settings::install(nullptr);
    resetProcessState();
}

void EngineTest::step(int count, double seconds) {
    for (int i = 0; i < count; ++i) {
        m_world->frame(seconds);
        kits::backend::waitIdle();  // backend results land before the next frame, as in the headless host
    }
}

void EngineTest::advance(double seconds) { step(static_cast<int>(std::llround(seconds / kFrame))); }

}  // namespace testing_support

namespace testing_support {

std::vector<std::string>& recorded() {
    static std::vector<std::string> events;
    return events;
}

}  // namespace testing_support

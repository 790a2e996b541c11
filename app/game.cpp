#include "app/game.h"

#include "content/scenes.h"
#include "kits/android/bridge.h"
#include "kits/backend/analytics.h"
#include "kits/backend/task.h"
#include "engine/core/log.h"

namespace app {

Game::Game(const GameSetup& setup) : m_frameSeconds(setup.frameSeconds), m_waitForBackend(setup.waitForBackend) {
    applyGameSetup(setup);
    if (setup.dataDir.empty()) {
        m_store = engine::SettingsStore::inMemory();
    } else {
        std::string error;
        m_store = engine::SettingsStore::open(setup.dataDir, error);  // checks the folder first
        if (!m_store) {
            m_error = error;
            return;
        }
    }
    if (!setup.traceWritesFile.empty()) {
        std::string error;
        m_trace = WriteTrace::open(setup.traceWritesFile, error);
        if (!m_trace) {
            m_error = error;
            return;
        }
        m_trace->watch(*m_store);
    }
    engine::Settings::install(m_store.get());
    kits::backend::BackendSetup backend = setup.backend;
    backend.dataDir = setup.dataDir;
    kits::backend::Backend::configure(std::move(backend));
    if (m_trace) m_trace->watchAnalytics();
    m_world = std::make_unique<engine::World>();
    engine::World* world = m_world.get();
    engine::Log::setClock([world] { return world->time(); });
    content::registerStaticOperations();
    m_world->scenes().setBuildList(content::buildList());
    m_world->scenes().loadSceneNow(0);
}

void Game::frame() {
    m_world->frame(m_frameSeconds);
    kits::android::pumpUiThread();
    engine::Log::refreshClock();
    if (m_waitForBackend) kits::backend::waitIdle();
    kits::backend::Analytics::pump();
}

Game::~Game() {
    if (m_world) kits::backend::Analytics::close();  // the flush of a closing game
    kits::backend::Analytics::setQueueObserver(nullptr);  // the trace goes first
    engine::Log::setClock(nullptr);
    m_world.reset();
    engine::Settings::install(nullptr);
}

}  // namespace app

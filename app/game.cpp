/*
 * Brings one run up, steps it and takes it down. The constructor applies the setup, opens the
 * store, configures the backend and loads the first scene, with the settings installed before any
 * object of that scene can ask for them; frame() then steps the world before draining what was
 * posted. Installed settings, log clock and analytics observer are process-wide and the destructor
 * clears them, so two instances must not overlap.
 */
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
        // The folder first (its own clear errors), then its lock, before anything in it is read or written.
        if (!engine::SettingsStore::prepareDataDir(setup.dataDir, error) ||
            !(m_lock = engine::DataFolderLock::acquire(setup.dataDir, error))) {
            // Every failure returns before m_world and m_quality exist, so callers test ok()
            // before frame() or world().
            m_error = error;
            return;
        }
        m_store = engine::SettingsStore::open(setup.dataDir, error);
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
    // The clock holds a bare pointer to the world, so the destructor has to replace it before the
    // world goes.
    engine::Log::setClock([world] { return world->time(); });
    content::registerStaticOperations();
    m_world->scenes().setBuildList(content::buildList());
    m_world->scenes().loadSceneNow(0);
    m_quality = std::make_unique<QualityChoice>(setup.quality, setup.measureQuality);
    m_quality->start(*m_world);
}

void Game::frame() {
    m_world->frame(m_frameSeconds);
    m_quality->update(*m_world);
    kits::android::pumpUiThread();
    engine::Log::refreshClock();
    if (m_waitForBackend) kits::backend::waitIdle();
    kits::backend::Analytics::pump();
}

Game::~Game() {
    // Without a world the constructor stopped before Backend::configure, so there is nothing to
    // flush.
    if (m_world) kits::backend::Analytics::close();  // the flush of a closing game
    kits::backend::Analytics::setQueueObserver(nullptr);  // the trace goes first
    // Lines written while the world closes carry its last time, not 0.
    if (m_world) engine::Log::setClock([last = m_world->time()] { return last; });
    m_world.reset();
    engine::Log::setClock(nullptr);
    // Uninstalled only after the world is gone, so objects can still reach the settings while
    // closing.
    engine::Settings::install(nullptr);
}

}  // namespace app

#pragma once
// The running game: one world in the loading scene, the stored settings
// installed, the frame stepped by the host (headless runner or window).

#include <memory>
#include <string>

#include "engine/store/settings_store.h"
#include "kits/backend/backend.h"
#include "engine/core/world.h"

namespace app {

struct GameSetup {
    /// Folder of settings.db; empty: keep the settings in memory only.
    std::string dataDir;
    double frameSeconds = 1.0 / 60.0;
    /// The backend's sources and answers; its data folder is `dataDir`.
    kits::backend::BackendSetup backend;
};

class Game {
public:
    /// Opens the store (an unusable folder is `error()`, and nothing runs),
    /// installs it and loads the loading scene.
    explicit Game(const GameSetup& setup);
    ~Game();

    bool ok() const { return m_error.empty(); }
    const std::string& error() const { return m_error; }

    /// One frame, then the Android UI thread's posted work (toasts).
    void frame();
    double frameSeconds() const { return m_frameSeconds; }
    engine::World& world() { return *m_world; }
    engine::SettingsStore& store() { return *m_store; }

private:
    std::string m_error;
    double m_frameSeconds;
    std::unique_ptr<engine::SettingsStore> m_store;
    std::unique_ptr<engine::World> m_world;
};

}  // namespace app

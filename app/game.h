#pragma once
// The running game: one world in the loading scene, the stored settings
// installed, the frame stepped by the host (headless runner or window).

#include <memory>
#include <string>

#include "app/game_setup.h"
#include "app/quality_choice.h"
#include "app/run_probes.h"
#include "engine/store/data_folder_lock.h"
#include "engine/store/settings_store.h"
#include "kits/backend/backend.h"
#include "engine/core/world.h"
#include "engine/store/settings_store.h"

namespace app {

class Game {
public:
    /// Applies the setup to the process (`applyGameSetup`), opens the store
    /// (an unusable folder or file is `error()`, and nothing runs), installs
    /// it and loads the loading scene.
    explicit Game(const GameSetup& setup);
    ~Game();

    bool ok() const { return m_error.empty(); }
    const std::string& error() const { return m_error; }

    /// One frame, then the Android UI thread's posted work (toasts); then the
    /// log clock is refreshed for lines written on other threads.
    void frame();
    double frameSeconds() const { return m_frameSeconds; }
    /// The length of the next frames (the window's real frame time).
    void setFrameSeconds(double seconds) { m_frameSeconds = seconds; }
    engine::World& world() { return *m_world; }
    engine::SettingsStore& store() { return *m_store; }
    QualityChoice& quality() { return *m_quality; }

private:
    std::string m_error;
    double m_frameSeconds;
    std::unique_ptr<engine::DataFolderLock> m_lock;  // held while anything below uses the folder
    bool m_waitForBackend;
    std::unique_ptr<WriteTrace> m_trace;  // outlives the store it watches
    std::unique_ptr<engine::SettingsStore> m_store;
    std::unique_ptr<engine::World> m_world;
    std::unique_ptr<QualityChoice> m_quality;
};

}  // namespace app

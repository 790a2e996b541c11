#pragma once
// Scenes: a build list of builders. A scene is content code that creates its
// objects; loading one replaces every non-persistent object.
//
// loadSceneAsync returns an operation whose progress rises towards 0.9 while
// the scene's preparation steps run (one per frame, at the end of the frame).
// It stays at 0.9 for one whole frame, and is 1 with isDone() once the scene
// has been activated at the start of the frame after that. A load takes at
// least kMinimumLoadFrames preparing frames.
//
// A second load requested while one runs replaces it: the first one's
// operation reports done (and cancelled) at once, so nothing waits on it
// forever, and only the second scene is activated. Objects created while the
// old scene is unloaded (by OnDisable or OnDestroy) go with it.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class World;

struct SceneDefinition {
    std::string name;
    /// Work done before activation, one step a frame (reading data, building tables).
    std::function<std::vector<std::function<void()>>()> preparation;
    /// Creates the scene's objects; runs inside a World::Batch.
    std::function<void()> build;
};

class AsyncOperation {
public:
    float progress() const { return m_progress; }
    bool isDone() const { return m_done; }
    /// A later load replaced this one before it was activated.
    bool cancelled() const { return m_cancelled; }

private:
    friend class Scenes;
    float m_progress = 0;
    bool m_done = false;
    bool m_cancelled = false;
};

class Scenes {
public:
    static constexpr int kMinimumLoadFrames = 3;

    explicit Scenes(World& world) : m_world(world) {}

    /// Replaces the build list.
    void setBuildList(std::vector<SceneDefinition> scenes) { m_buildList = std::move(scenes); }
    const std::vector<SceneDefinition>& buildList() const { return m_buildList; }
    int indexOf(std::string_view name) const;

    /// Starts loading; nullptr (and an error line) for an unknown index or name.
    /// A second load requested while one runs replaces it (see above).
    std::shared_ptr<AsyncOperation> loadSceneAsync(int index);
    std::shared_ptr<AsyncOperation> loadSceneAsync(std::string_view name);
    /// Loads at once (used for the first scene at start-up).
    bool loadSceneNow(int index);

    const std::string& activeSceneName() const { return m_activeName; }
    int activeSceneIndex() const { return m_activeIndex; }
    bool loading() const { return static_cast<bool>(m_pending); }

    // Called by the frame.
    void activatePending();
    void prepareStep();

    // Game code reaches the current world's scenes through these.
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(int index);
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name);

private:
    struct PendingLoad {
        int index;
        std::shared_ptr<AsyncOperation> operation;
        std::vector<std::function<void()>> steps;
        std::size_t done = 0;
        int framesSpent = 0;
        bool reportedFinished = false;
        bool ready = false;
    };
    void activate(int index);
    void runPreparation(int index, const std::function<void()>& step);

    World& m_world;
    std::vector<SceneDefinition> m_buildList;
    std::unique_ptr<PendingLoad> m_pending;
    std::string m_activeName;
    int m_activeIndex = -1;
};

}  // namespace engine

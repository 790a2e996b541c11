/*
 * Loads scenes from the build list, holding one pending load at a time. loadSceneAsync fills
 * m_pending, prepareStep runs at most one preparation step per call and raises the progress, and
 * activatePending switches scenes once the load is marked ready; loadSceneNow does all of this in
 * one call. Both ways end in activate, which clears the old scene's objects before building the
 * new ones.
 */
#include "engine/core/scene.h"

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {

int Scenes::indexOf(std::string_view name) const {
    // The first match wins when two scenes share a name.
    for (std::size_t i = 0; i < m_buildList.size(); ++i)
        if (m_buildList[i].name == name) return static_cast<int>(i);
    return -1;
}

std::shared_ptr<AsyncOperation> Scenes::loadSceneAsync(int index) {
    if (index < 0 || index >= static_cast<int>(m_buildList.size())) {
        Log::error("Scene " + std::to_string(index) + " is not in the build list");
        return nullptr;
    }
    auto load = std::make_unique<PendingLoad>();
    load->index = index;
    load->operation = std::make_shared<AsyncOperation>();
    // Called before the running load is touched, so if this throws, that load stays pending.
    if (m_buildList[index].preparation) load->steps = m_buildList[index].preparation();
    if (m_pending) {
        AsyncOperation& replaced = *m_pending->operation;
        replaced.m_progress = 1;
        replaced.m_done = true;
        replaced.m_cancelled = true;
    }
    m_pending = std::move(load);
    return m_pending->operation;
}

std::shared_ptr<AsyncOperation> Scenes::loadSceneAsync(std::string_view name) {
    int index = indexOf(name);
    if (index < 0) {
        Log::error("Scene '" + std::string(name) + "' is not in the build list");
        return nullptr;
    }
    return loadSceneAsync(index);
}

void Scenes::runPreparation(int index, const std::function<void()>& step) {
    try {
        step();
    } catch (const std::exception& e) {
        // The load goes on: a scene missing some data beats a game that stops.
        Log::error("Scene '" + m_buildList[index].name + "' failed to prepare: " + e.what());
    }
}

bool Scenes::loadSceneNow(int index) {
    auto op = loadSceneAsync(index);
    if (!op) return false;
    for (auto& step : m_pending->steps) runPreparation(index, step);
    // Emptied before activate, so a load requested by build() becomes the new pending one instead
    // of cancelling this one.
    auto pending = std::move(m_pending);
    activate(index);
    pending->operation->m_progress = 1;
    pending->operation->m_done = true;
    return true;
}

void Scenes::prepareStep() {
    if (!m_pending || m_pending->ready) return;
    PendingLoad& load = *m_pending;
    // done goes up before the step runs, so a step that throws still counts and is not repeated.
    if (load.done < load.steps.size()) runPreparation(load.index, load.steps[load.done++]);
    ++load.framesSpent;
    std::size_t total = load.steps.size();
    // The smaller share sets the progress: with no steps it reads 0.3, 0.6 and 0.9 over three
    // calls; with six steps the second call gives 0.9 * 2/6 = 0.3.
    float stepShare = total ? static_cast<float>(load.done) / static_cast<float>(total) : 1.0f;
    float frameShare = static_cast<float>(load.framesSpent) / static_cast<float>(kMinimumLoadFrames);
    float share = std::min(stepShare, frameShare);
    load.operation->m_progress = 0.9f * std::min(share, 1.0f);
    // Activate only after one whole frame at 0.9, so whatever shows the
    // progress gets to show the finished load before the switch.
    bool finished = load.done >= total && load.framesSpent >= kMinimumLoadFrames;
    // Reads the flag left by the previous call, so it must come before the next line; with no
    // steps, the fourth call sets ready.
    load.ready = finished && load.reportedFinished;
    load.reportedFinished = finished;
}

void Scenes::activatePending() {
    if (!m_pending || !m_pending->ready) return;
    auto pending = std::move(m_pending);
    activate(pending->index);
    pending->operation->m_progress = 1;
    pending->operation->m_done = true;
}

void Scenes::activate(int index) {
    m_world.destroySceneObjects();
    // Set before build() runs, so the builder already sees the new scene as the active one.
    m_activeIndex = index;
    m_activeName = m_buildList[index].name;
    World::Batch batch(m_world);
    if (!m_buildList[index].build) return;
    try {
        m_buildList[index].build();
    } catch (const std::exception& e) {
        // Whatever was built stays; the game goes on with a partial scene.
        Log::error("Scene '" + m_activeName + "' failed to build: " + e.what());
    }
}

std::shared_ptr<AsyncOperation> Scenes::LoadSceneAsync(int index) {
    return World::current().scenes().loadSceneAsync(index);
}

std::shared_ptr<AsyncOperation> Scenes::LoadSceneAsync(std::string_view name) {
    return World::current().scenes().loadSceneAsync(name);
}

}  // namespace engine

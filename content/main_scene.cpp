#include <memory>

#include "content/library.h"
#include "content/scenes.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/nav/navigation.h"
#include "game/m_game_manager.h"

namespace content {

engine::SceneDefinition mainSceneDefinition() {
    M_GameManager::linkSceneClasses();
    auto load = std::make_shared<TreeLoad>("vantoro_scene.json");
    auto failed = std::make_shared<bool>(false);
    engine::SceneDefinition scene;
    scene.name = kMainSceneName;
    // Reading, parsing and packing are separate steps, so the load spreads over
    // frames and the bar moves. A malformed file leaves the scene empty.
    auto step = [load, failed](bool (TreeLoad::*stage)(std::string&), bool first) {
        return [load, failed, stage, first] {
            if (first) *failed = false;
            if (*failed) return;
            std::string error;
            if (!((*load).*stage)(error)) {
                *failed = true;
                engine::Log::error(error + "; the main scene starts empty");
            }
        };
    };
    scene.preparation = [step] {
        return std::vector<std::function<void()>>{step(&TreeLoad::read, true), step(&TreeLoad::parse, false),
                                                  step(&TreeLoad::pack, false)};
    };
    scene.build = [load, failed] {
        if (*failed || !load->tree()) return;
        engine::buildPacked(*load->tree());
        // The city's navigation mesh is built on a worker while the menu shows,
        // not in the first frame of a mission.
        engine::World::current().subsystem<engine::Navigation>().prepare();
    };
    return scene;
}

}  // namespace content

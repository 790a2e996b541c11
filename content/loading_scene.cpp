/*
 * Loads the packed loading scene and builds its objects; if loading fails, it logs why and builds
 * nothing.
 */
#include "content/library.h"
#include "content/scenes.h"
#include "engine/core/log.h"

namespace content {

void buildLoadingScene() {
    std::string error;
    auto tree = loadTree("loading_scene.json", error);
    if (!tree) {
        engine::Log::error(error + "; the loading scene starts empty");
        return;
    }
    engine::buildPacked(*tree);
}

}  // namespace content

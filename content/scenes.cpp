/*
 * Supplies the ordered scene list and registers static operations under text names. The loading
 * scene gets only a name and a build function, while the main scene's definition is made by its
 * own function.
 */
#include "content/scenes.h"

#include "engine/core/operations.h"
#include "engine/core/statics.h"
#include "platform/kvtools.h"
#include "progression/loading_kv.h"

namespace content {

engine::SceneDefinition mainSceneDefinition();  // main_scene.cpp

std::vector<engine::SceneDefinition> buildList() {
    engine::SceneDefinition loading;
    loading.name = kLoadingSceneName;
    loading.build = buildLoadingScene;
    return {std::move(loading), mainSceneDefinition()};
}

void registerStaticOperations() {
    engine::StaticOperations::add<&Loading_kv::showLoading>("Loading_kv", "showLoading");
    engine::StaticOperations::add<&Loading_kv::hideLoading>("Loading_kv", "hideLoading");
    kvtools::registerOperations();
}

}  // namespace content

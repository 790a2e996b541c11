#pragma once
// The build list: index 0 the loading scene, index 1 the main scene.

#include <filesystem>
#include <string>
#include <vector>

#include "content/content_files.h"
#include "engine/core/scene.h"

namespace content {

inline constexpr const char* kLoadingSceneName = "Loading_scene";
inline constexpr const char* kMainSceneName = "Vantoro_scene";


std::vector<engine::SceneDefinition> buildList();

/// Builds the loading scene: the loading screen with its bar and spinner, and
/// the inactive ad-manager object carrying the service controller.
void buildLoadingScene();

/// Registers the game's static operations for the scenario driver.
void registerStaticOperations();

}  // namespace content

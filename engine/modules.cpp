// The engine's modules, bottom up: the one place that knows them all. Core
// runs each module's registration when the property registry is first used
// and each install as a world is made (engine/core/module.h); nothing below
// this file includes a module above its own (tools/check_layers.cmake).

#include "engine/anim/animation_properties.h"
#include "engine/audio/audio_properties.h"
#include "engine/core/module.h"
#include "engine/nav/nav_properties.h"
#include "engine/physics/physics_properties.h"
#include "engine/render/render_properties.h"
#include "engine/ui/ui_properties.h"
#include "engine/ui/ui_system.h"

namespace engine {

std::span<const Module> engineModules() {
    // Constant-initialised: classes register from static initialisers of other files.
    static constexpr Module kModules[] = {
        {"render", &detail::registerRenderClasses, nullptr},
        {"animation", &detail::registerAnimationClasses, nullptr},
        {"audio", &detail::registerAudioClasses, nullptr},
        {"physics", &detail::registerPhysicsClasses, nullptr},
        {"navigation", &detail::registerNavigationClasses, nullptr},
        {"ui", &detail::registerUiClasses, &installUISystem},
    };
    return kModules;
}

}  // namespace engine

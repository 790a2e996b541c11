#pragma once
// Registration of the animation components in the property registry:
// Animator (base Enableable) with runtimeAnimatorController (an
// AnimatorController asset), speed and cullingMode ("AlwaysAnimate",
// "CullUpdateTransforms", "CullCompletely"). Registering again replaces the
// fields, so calling it more than once is harmless.

#include "engine/core/property_registry.h"

namespace engine::detail {

void registerAnimationClasses(PropertyRegistry& registry);

}  // namespace engine::detail

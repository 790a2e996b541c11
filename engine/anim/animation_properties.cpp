// The animator's fields in the property registry, so scenes, templates and the
// scenario driver reach them by name. Controllers are assets of kind
// "AnimatorController" in the asset table.

#include "engine/anim/animation_properties.h"

#include "engine/anim/animator.h"

namespace engine::detail {

void registerAnimationClasses(PropertyRegistry& r) {
    r.add<Animator>("Animator", "Enableable")
        .property("runtimeAnimatorController", &Animator::runtimeAnimatorController,
                  &Animator::setRuntimeAnimatorController)
        .property("speed", &Animator::speed, &Animator::setSpeed)
        .property("cullingMode", &Animator::cullingMode, &Animator::setCullingMode,
                  enumType({"AlwaysAnimate", "CullUpdateTransforms", "CullCompletely"}));
}

}  // namespace engine::detail

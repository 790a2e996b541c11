#pragma once
// The rendering components' classes (particle emitters included) in the
// property registry; called once by the module list (engine/modules.cpp).

namespace engine {
class PropertyRegistry;
}

namespace engine::detail {

void registerRenderClasses(PropertyRegistry& registry);

}  // namespace engine::detail

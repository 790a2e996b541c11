#pragma once
// The audio components' classes in the property registry; called once by the
// module list (engine/modules.cpp).

namespace engine {
class PropertyRegistry;
}

namespace engine::detail {

void registerAudioClasses(PropertyRegistry& registry);

}  // namespace engine::detail

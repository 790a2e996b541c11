#pragma once
// The navigation agent's fields in the property registry; called once by the
// module list (engine/modules.cpp).

namespace engine {
class PropertyRegistry;
}

namespace engine::detail {

void registerNavigationClasses(PropertyRegistry& registry);

}  // namespace engine::detail

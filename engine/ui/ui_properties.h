#pragma once
// The interface toolkit's classes in the property registry (RectTransform's
// layout included); called once by the module list (engine/modules.cpp).

namespace engine {
class PropertyRegistry;
}

namespace engine::detail {

void registerUiClasses(PropertyRegistry& registry);
/// RectTransform's anchors and pivot, beside its layout code (engine/ui/rect_transform.cpp).
void registerRectTransformLayout(PropertyRegistry& registry);

}  // namespace engine::detail

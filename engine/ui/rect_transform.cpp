#include "engine/ui/rect_transform.h"

#include "engine/core/world.h"

namespace engine {

std::unique_ptr<Transform> makeRectTransform() { return std::make_unique<RectTransform>(); }

GameObject& createUIObject(std::string name, Transform* parent) {
    return World::current().createObject(std::move(name), parent, true);
}

}  // namespace engine

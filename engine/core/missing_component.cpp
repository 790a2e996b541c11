/*
 * Builds the error for an absent component, copying both names so the exception can outlive the
 * object it describes.
 */
#include "engine/core/missing_component.h"

#include "engine/core/game_object.h"

namespace engine {

MissingComponentException::MissingComponentException(std::string_view component, const GameObject& object)
    : std::runtime_error("missing component: \"" + object.name() + "\" has no " + std::string(component)),
      m_component(component),
      m_objectName(object.name()) {}

}  // namespace engine

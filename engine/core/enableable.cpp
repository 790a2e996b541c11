/*
 * Stores the new switch value before asking the world to refresh the component; repeating the
 * current value does nothing, and without a world only the flag changes.
 */
#include "engine/core/enableable.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"

namespace engine {

void Enableable::setEnabled(bool enabled) {
    if (m_enabled == enabled) return;
    m_enabled = enabled;
    if (GameObject* object = m_gameObject; object && object->world()) object->world()->refreshComponent(*this);
}

bool Enableable::isActiveAndEnabled() const { return m_enabled && gameObject().activeInHierarchy(); }

}  // namespace engine

#pragma once
// Components with an `enabled` switch: behaviours, colliders, rigid bodies,
// animators, renderers, audio sources. A component is live while its object is
// active in the hierarchy and it is enabled; switching takes effect at once.

#include "engine/core/component.h"

namespace engine {

class Enableable : public Component {
public:
    bool enabled() const { return m_enabled; }
    /// The live state follows at once (onEnabled / onDisabled, OnEnable / OnDisable).
    void setEnabled(bool enabled);
    /// Enabled and on an object active in the hierarchy.
    bool isActiveAndEnabled() const;

protected:
    Enableable() = default;
    bool switchedOn() const override { return m_enabled; }

private:
    bool m_enabled = true;
};

}  // namespace engine

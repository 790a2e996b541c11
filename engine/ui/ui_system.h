#pragma once
// The interface toolkit's part of the frame: it clears the label records
// before each label pass and, when the screen changes, tells the behaviours
// whose rectangle changed with it. Made with every world by the toolkit's
// module (engine/ui/ui_properties.h), which also gives the world its
// RectTransforms.

#include "engine/core/subsystem.h"

namespace engine {

class World;

class UISystem final : public Subsystem {
public:
    explicit UISystem(World& world) : m_world(world) {}

    /// No fixed-step or animation work.
    unsigned hooks() const override { return 0; }

    void beforeLabelPass() override;
    /// OnRectTransformDimensionsChange on every live behaviour of an object
    /// whose rectangle changed with the screen, in creation order.
    void screenChanged() override;

private:
    World& m_world;
};

/// Makes the world's UISystem and has it build RectTransforms for interface objects.
void installUISystem(World& world);

}  // namespace engine

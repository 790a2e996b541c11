#pragma once
// Gives each car one paint from `colors`, picked by the car itself (its
// creation order, not the game's random sequence, so paint never changes what
// else happens), on the renderers listed (the body and the roof). The paint is
// the renderer's own material copy: a hazard that later gives the body its
// material replaces it as it would any other.

#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/render/mesh_renderer.h"

class CarPaint : public engine::Behaviour {
public:
    std::vector<engine::Ref<engine::MeshRenderer>> renderers;
    std::vector<engine::Color> colors = {
        {0.72f, 0.12f, 0.10f, 1}, {0.14f, 0.30f, 0.62f, 1}, {0.86f, 0.86f, 0.84f, 1}, {0.10f, 0.10f, 0.11f, 1},
        {0.55f, 0.57f, 0.60f, 1}, {0.90f, 0.70f, 0.12f, 1}, {0.16f, 0.42f, 0.25f, 1}, {0.45f, 0.12f, 0.30f, 1},
    };

    void Awake() override;
    /// The colour this car wears (white when `colors` is empty).
    engine::Color chosen() const { return m_chosen; }

private:
    engine::Color m_chosen = engine::Color::white();
};

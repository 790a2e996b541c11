#pragma once
// The sky and the air: while a Sky is live, every perspective camera that
// clears its colour draws a gradient from `horizon` up to `zenith` (and down
// to `ground` below the horizon) with a sun disc in the direction the first
// directional light comes from, fogs distant things toward `horizon` between
// `fogStart` and `fogEnd` metres, and lights faces with a hemisphere ambient
// (`ambientSky` from above, `ambientGround` from below). Without a Sky the
// cameras clear to their background colour and fog toward it, as before.
// Orthographic cameras (maps) never draw it. The first live Sky counts.

#include <cstddef>
#include <string>

#include "engine/core/enableable.h"
#include "engine/core/math.h"

namespace engine {

class Sky : public Enableable {
public:
    Color zenith{0.24f, 0.45f, 0.82f, 1};
    Color horizon{0.78f, 0.84f, 0.90f, 1};
    Color ground{0.42f, 0.44f, 0.46f, 1};
    Color sunColor{1.0f, 0.93f, 0.78f, 1};
    /// Angular radius of the sun's disc, degrees.
    float sunSize = 1.6f;
    float fogStart = 60;
    float fogEnd = 300;
    Color ambientSky{0.42f, 0.47f, 0.58f, 1};
    Color ambientGround{0.30f, 0.28f, 0.25f, 1};

    std::string typeName() const override { return "Sky"; }

protected:
    void onEnabled() override;
    void onDisabled() override;

private:
    friend class RenderScene;
    std::size_t m_renderSlot = static_cast<std::size_t>(-1);
};

}  // namespace engine

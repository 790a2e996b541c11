// The arrow's texture scrolls with game time on the renderer's own material.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "engine/core/time.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "game/arrow_for_turnings.h"
#include "tests/support/engine_test.h"

namespace {

// Drives the game clock to a chosen moment and compares the arrow's texture offset with speed ×
// time. The last step before each moment is cut short so that the clock lands on it and not up to
// a frame beyond. Each case builds its own object and shared material and tears them down
// afterwards.
class ArrowForTurningsTest : public testing_support::EngineTest {};

TEST_F(ArrowForTurningsTest, OffsetIsGameTimeTimesSpeedAlongTheHorizontal) {
    struct Case {
        float speed;
        double at;
        float expectedX;
    };
    // In order of time: the clock runs on from case to case.
    const Case cases[] = {{0.6f, 2.5, 1.5f}, {2, 4, 8}, {0.6f, 10, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        auto shared = std::make_shared<engine::Material>();
        auto& o = world().createObject("Arrow");
        auto& renderer = o.addComponent<engine::MeshRenderer>();
        renderer.setSharedMaterial(shared);
        auto& arrow = o.addComponent<ArrowForTurnings>();
        // For 0.6 the field is left alone, so those cases also check that it is the component's
        // default.
        if (c.speed != 0.6f) arrow.scrollSpeed = c.speed;
        while (engine::Time::time() < c.at - 1e-9) step(1, std::min(kFrame, c.at - engine::Time::time()));
        // 0.6 × 2.5 gives 1.5 and 0.6 × 10 gives 6, so the offset keeps growing and is not wrapped
        // at 1.
        const engine::Vector2 offset = renderer.material().textureOffset("_MainTex");
        EXPECT_NEAR(offset.x, c.expectedX, 1e-3);
        EXPECT_FLOAT_EQ(offset.y, 1);
        EXPECT_EQ(shared->textureOffset("_MainTex").x, 0) << "the shared material is untouched";
        o.destroy();
        step();
        testing_support::resetProcessState();
    }
}

}  // namespace

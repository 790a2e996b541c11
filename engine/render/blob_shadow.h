#pragma once
// A soft round shadow on the ground under an object: cheap, always drawn, so
// characters, cars and props read as standing on the street. It lies flat at
// the object's position plus `offset` (world metres; a car's root rides above
// the road, so its shadow sits lower), `size` across (x) and deep (z) in the
// object's own heading, darkest (`strength`) at its middle.

#include <cstddef>
#include <string>

#include "engine/core/enableable.h"
#include "engine/core/math.h"

namespace engine {

class BlobShadow : public Enableable {
public:
    Vector2 size{1, 1};
    Vector3 offset{0, 0.03f, 0};
    /// 0 none .. 1 black at the centre.
    float strength = 0.55f;

    std::string typeName() const override { return "BlobShadow"; }

protected:
    void onEnabled() override;
    void onDisabled() override;

private:
    friend class RenderScene;
    std::size_t m_renderSlot = static_cast<std::size_t>(-1);
};

}  // namespace engine

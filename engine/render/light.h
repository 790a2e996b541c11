#pragma once
// Lights. A directional light shines along its transform's forward axis from
// infinitely far; a point light shines from its position out to `range`.

#include <cstddef>
#include <string>

#include "engine/core/enableable.h"
#include "engine/core/math.h"

namespace engine {

class Light : public Enableable {
public:
    enum class Type { Directional, Point };

    Light() = default;
    explicit Light(Type type) : type(type) {}

    Type type = Type::Directional;
    Color color = Color::white();

    /// Brightness multiplier, 0 or more (negative and non-finite values are taken as 0).
    float intensity() const { return m_intensity; }
    void setIntensity(float intensity);
    /// Reach of a point light in units, above 0.
    float range() const { return m_range; }
    void setRange(float range);

    std::string typeName() const override { return "Light"; }

protected:
    void onEnabled() override;
    void onDisabled() override;

private:
    friend class RenderScene;
    float m_intensity = 1;
    float m_range = 10;
    std::size_t m_renderSlot = static_cast<std::size_t>(-1);
};

}  // namespace engine

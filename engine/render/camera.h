#pragma once
// Cameras: where present/ draws the scene from. Live cameras are drawn by
// depth, lowest first, each into its `rect`: a normalized rectangle of the
// screen ((0, 0) bottom-left, (1, 1) top-right), so a minimap camera draws
// into a corner over the main camera.

#include <cstddef>
#include <string>

#include "engine/core/enableable.h"
#include "engine/core/math.h"

namespace engine {

class Camera : public Enableable {
public:
    Camera() = default;

    /// Vertical field of view in degrees, kept within 1..179.
    float fieldOfView() const { return m_fieldOfView; }
    void setFieldOfView(float degrees);
    /// Near plane above 0; the far plane stays beyond it.
    float nearClipPlane() const { return m_near; }
    float farClipPlane() const { return m_far; }
    /// Sets both; non-finite values, a near plane not above 0 or a far plane
    /// not beyond the near one throw std::invalid_argument.
    void setClipPlanes(float nearPlane, float farPlane);

    /// Orthographic cameras show `orthographicSize` units above and below the centre.
    bool orthographic = false;
    float orthographicSize = 5;
    /// The colour the camera's rectangle is cleared to before drawing.
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1};
    bool clearDepthOnly = false;
    /// Draw order among live cameras: lower first.
    float depth = 0;

    /// Normalized target rectangle; set values are clipped to the screen.
    Rect rect() const { return m_rect; }
    void setRect(Rect normalized);
    /// `rect` in pixels of the current screen (engine/device/screen.h).
    Rect pixelRect() const;
    /// Width over height of the pixel rectangle (1 when it is empty).
    float aspect() const;

    std::string typeName() const override { return "Camera"; }

protected:
    void onEnabled() override;
    void onDisabled() override;

private:
    friend class RenderScene;
    float m_fieldOfView = 60;
    float m_near = 0.3f, m_far = 1000;
    Rect m_rect{0, 0, 1, 1};
    std::size_t m_renderSlot = static_cast<std::size_t>(-1);
};

}  // namespace engine

/*
 * Keeps a camera's lens and target rectangle within usable limits, and lists the camera with the
 * render scene while it is enabled. Bad lens values throw before anything is stored, whereas a bad
 * rectangle is clipped. Pixel size and aspect are worked out from the screen on each call, so they
 * follow a resize.
 */
#include "engine/render/camera.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/device/screen.h"
#include "engine/render/render_scene.h"

namespace engine {

void Camera::setFieldOfView(float degrees) {
    // Checked before clamping, since std::clamp would let NaN through.
    if (!std::isfinite(degrees)) throw std::invalid_argument("field of view must be finite");
    m_fieldOfView = std::clamp(degrees, 1.0f, 179.0f);
}

void Camera::setClipPlanes(float nearPlane, float farPlane) {
    if (!std::isfinite(nearPlane) || !std::isfinite(farPlane) || !(nearPlane > 0) || !(farPlane > nearPlane))
        throw std::invalid_argument("clip planes need 0 < near < far, not near " + std::to_string(nearPlane) +
                                    " and far " + std::to_string(farPlane));
    m_near = nearPlane;
    m_far = farPlane;
}

// Clips the edges rather than the size: x -0.5 with width 1 leaves x 0 and width 0.5. A negative
// width ends up as 0.
void Camera::setRect(Rect r) {
    auto clean = [](float v) { return std::isfinite(v) ? v : 0.0f; };
    const float x0 = std::clamp(clean(r.x), 0.0f, 1.0f), y0 = std::clamp(clean(r.y), 0.0f, 1.0f);
    const float x1 = std::clamp(clean(r.x) + clean(r.width), 0.0f, 1.0f);
    const float y1 = std::clamp(clean(r.y) + clean(r.height), 0.0f, 1.0f);
    m_rect = {x0, y0, std::max(x1 - x0, 0.0f), std::max(y1 - y0, 0.0f)};
}

Rect Camera::pixelRect() const {
    const auto w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    return {m_rect.x * w, m_rect.y * h, m_rect.width * w, m_rect.height * h};
}

float Camera::aspect() const {
    Rect p = pixelRect();
    return p.width > 0 && p.height > 0 ? p.width / p.height : 1.0f;
}

void Camera::onEnabled() {
    if (World* world = gameObject().world()) RenderScene::join(world->subsystem<RenderScene>().m_cameras, *this);
}

void Camera::onDisabled() {
    if (World* world = gameObject().world())
        if (auto* scene = world->findSubsystem<RenderScene>()) RenderScene::leave(scene->m_cameras, *this);
}

}  // namespace engine

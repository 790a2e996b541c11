#pragma once
// What a camera sees, worked out as the renderer draws it (the same
// projection, culling spheres and screen), for scripts and the display:
// where a world point lands on the screen and whether a renderer is in view.

#include <optional>

#include "engine/core/math.h"

namespace engine {

class Camera;
class Renderer;
class World;

/// Projection × view, in GL's clip space, for the camera's pixel rectangle.
Matrix4x4 viewProjection(const Camera& camera);
/// The same for a view `aspect` wide to high (the renderer's viewport).
Matrix4x4 viewProjection(const Camera& camera, float aspect);

/// The six planes of a view (left, right, bottom, top, near, far) as
/// a·x + b·y + c·z + d with (a, b, c) of unit length, positive inside.
struct Frustum {
    explicit Frustum(const Matrix4x4& viewProjection);
    float planes[6][4];
};

/// Where `point` lands, in pixels of the screen from its top-left corner (x
/// right, y down); nothing when it lies behind the camera.
std::optional<Vector2> worldToScreen(const Camera& camera, Vector3 point);

/// The sphere around what the renderer draws this frame (a rig's around its
/// bones, as they lie now); nothing for a renderer that draws no mesh.
struct BoundingSphere {
    Vector3 centre;
    float radius = 0;
};
std::optional<BoundingSphere> drawnBounds(const Renderer& renderer);

/// Whether the sphere touches the camera's view (the renderer's frustum test).
bool inView(const Camera& camera, const BoundingSphere& sphere);

/// The camera a player looks through: the live perspective camera that fills
/// the screen with the lowest depth, else the first live camera; nullptr with none.
Camera* mainCamera(World& world);

}  // namespace engine

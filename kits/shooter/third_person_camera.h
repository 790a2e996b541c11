#pragma once
// The player's camera: behind and above `target` (the hero), turned by the
// pointer, in LateUpdate so it sees where the hero's Update moved it.
//  - "MouseX" turns the camera's yaw, "MouseY" its pitch (positive looks
//    down), the pitch kept within `minPitch`..`maxPitch`.
//  - The camera looks at the pivot `height` above the target from `distance`
//    behind it; the pivot follows the target with damping on the game clock
//    (the same path at any frame rate). A target that jumps further than
//    `snapDistance` in one frame (a mission start) is met at once, from
//    behind its own facing. A screen narrower than 16:9 (an upright phone)
//    puts the camera further back by the square root of how much narrower,
//    and the `shoulder` offset in by as much, so the hero stands as far from
//    the aim, in shares of the width, as on a wide screen.
//  - A sphere of `collisionRadius` cast from the pivot toward the camera
//    stops it short of walls and buildings; it comes back out with damping.
//  - Each frame the ray from the camera's centre sets the aim point (source
//    "camera") the hero's motor turns and shoots toward: the first thing hit
//    within `aimRange`, else the point at that range. While the autoplay bot
//    plays, the camera leaves the aim to it and its yaw follows the hero.
//  - When it starts, a HeroMotor on the target without a camera gets this one.

#include "engine/core/behaviour.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace engine {
class Transform;
}

namespace kits::shooter {

class ThirdPersonCamera : public engine::Behaviour {
public:
    engine::Ref<engine::Transform> target;
    /// Metres from the pivot back to the camera, walls allowing.
    float distance = 4.5f;
    /// Metres above the target's origin the camera looks at.
    float height = 2.0f;
    /// Degrees; positive looks down.
    float pitch = 6;
    float minPitch = -30;
    float maxPitch = 65;
    /// Degrees around the vertical; set from the target's facing when it starts.
    float yaw = 0;
    /// How quickly (per second) the pivot closes on the target; higher is stiffer.
    float damping = 10;
    float collisionRadius = 0.25f;
    float aimRange = 120;
    float snapDistance = 8;
    /// Metres the camera sits to the right of the hero (negative: to his left),
    /// over his shoulder, so the centre of the screen, where he aims, is not
    /// behind his head.
    float shoulder = 0;

    /// Where the centre ray met the world (or ran out) in the last LateUpdate.
    engine::Vector3 aimPoint() const { return m_aim; }

    void Start() override;
    void LateUpdate() override;
    /// A camera gone leaves no aim point behind.
    void OnDisable() override;
    void OnDestroy() override;

private:
    void place(float dt, bool snap);
    bool m_placed = false;
    engine::Vector3 m_pivot;
    engine::Vector3 m_lastTarget;
    float m_distance = 0;
    engine::Vector3 m_aim;
};

}  // namespace kits::shooter

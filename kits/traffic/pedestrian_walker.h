#pragma once
// A city character's walk along its pavement path, a loop of points.
//
// It walks only while the character's own animator is on and walking: at
// `speed` in the "Walk" state, at `fastSpeed` in "FastWalk"; in every other
// state (talking, dancing, lying as a ragdoll with the animator off) it stays
// where it is. It turns to face where it goes. When the character turns up
// somewhere else (put back at a return point) it heads for the nearest point of
// its path and goes on from there.

#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/behaviour.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/transform.h"

namespace kits::traffic {

class PedestrianWalker : public engine::Behaviour {
public:
    /// The loop, walked in order (scene).
    std::vector<engine::Ref<engine::Transform>> path;
    float speed = 1.4f;
    float fastSpeed = 3.2f;
    /// Index of the point it walks to first and then on.
    int current = 0;

    void Awake() override;
    void Update() override;

private:
    void nearestPoint();

    engine::Ref<engine::Animator> m_anim;
    engine::Vector3 m_last;
    bool m_placed = false;
};

}  // namespace kits::traffic

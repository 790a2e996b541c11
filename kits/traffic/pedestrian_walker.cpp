/*
 * Moves a character along its path by setting its transform directly, at a pace chosen from the
 * animator's state. Each walking frame spends a distance budget leg by leg, then remembers where
 * it ended in m_last. The next walking frame compares that with the actual position to notice that
 * something else moved the character.
 */
#include "kits/traffic/pedestrian_walker.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/property_registry.h"
#include "engine/core/time.h"
#include "engine/physics/physics.h"
#include "kits/traffic/traffic_layers.h"

namespace kits::traffic {

using engine::Vector3;

namespace {
// Farther than a frame's walk: the character was put somewhere else.
constexpr float kMovedAway = 2.0f;
constexpr float kArrived = 0.15f;
}  // namespace

void PedestrianWalker::Awake() {
    m_anim = gameObject().getComponent<engine::Animator>();
    // Walkers pass through each other. The rule is for the whole layer, so repeating it for each
    // walker changes nothing.
    engine::Physics::IgnoreLayerCollision(kPedestrianLayer, kPedestrianLayer);
}

void PedestrianWalker::nearestPoint() {
    const Vector3 at = transform().position();
    float best = 0;
    for (std::size_t i = 0; i < path.size(); ++i) {
        const engine::Transform* p = path[i].get();
        if (!p) continue;
        const float d = (p->position() - at).sqrMagnitude();
        if (i == 0 || d < best) {
            best = d;
            current = static_cast<int>(i);
        }
    }
}

void PedestrianWalker::Update() {
    const engine::Animator* anim = m_anim.get();
    if (!anim || !anim->enabled() || path.empty()) return;
    // Into a walk as soon as the cross-fade toward it begins.
    const std::string& state = anim->nextStateName().empty() ? anim->currentStateName() : anim->nextStateName();
    const float pace = state == "Walk" ? speed : state == "FastWalk" ? fastSpeed : 0.0f;
    if (pace <= 0) return;

    engine::Transform& t = transform();
    Vector3 at = t.position();
    // m_last is written only by a walking frame, so a move made while the character stood or lay
    // is noticed when it walks again. On the first walking frame m_last means nothing yet, and
    // m_placed keeps the current point that was set from outside.
    if (m_placed && (at - m_last).magnitude() > kMovedAway) nearestPoint();
    m_placed = true;
    if (current < 0 || current >= static_cast<int>(path.size())) current = 0;

    // With 0.7 m to walk and a corner 0.4 m ahead, the first pass goes 0.4 m to the corner, the
    // second moves on to the next point, and the third walks the remaining 0.3 m. The guard ends
    // the loop when every point is missing or already within reach.
    float left = pace * engine::Time::deltaTime();
    // A short frame's walk can pass a corner; what is left goes on along the next leg.
    for (std::size_t guard = 0; guard <= path.size() && left > 0; ++guard) {
        const engine::Transform* point = path[static_cast<std::size_t>(current)].get();
        if (!point) {
            current = (current + 1) % static_cast<int>(path.size());
            continue;
        }
        Vector3 to = point->position() - at;
        // Only level distance counts, so the walker keeps its own height whatever the points'
        // heights are.
        to.y = 0;
        const float gap = to.magnitude();
        // This also keeps a zero gap away from the division below.
        if (gap <= kArrived) {
            current = (current + 1) % static_cast<int>(path.size());
            continue;
        }
        const float stride = std::min(left, gap);
        at += to / gap * stride;
        left -= stride;
        t.setRotation(engine::Quaternion::lookRotation(to));
        if (stride < gap) break;
    }
    t.setPosition(at);
    m_last = at;
}

namespace {
const bool kRegistered = [] {
    engine::PropertyRegistry::global()
        .add<PedestrianWalker>("PedestrianWalker", "Behaviour")
        .field("path", &PedestrianWalker::path)
        .field("speed", &PedestrianWalker::speed)
        .field("fastSpeed", &PedestrianWalker::fastSpeed)
        .field("current", &PedestrianWalker::current);
    return true;
}();
}  // namespace

}  // namespace kits::traffic

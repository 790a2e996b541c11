/*
 * Moves an upright capsule by sweeping it through the physics world. move() slides the horizontal
 * part first, tries a step up when that is blocked, then slides the vertical part and last probes
 * for floor just below. Each leg goes through slide(), which returns the displacement made and
 * adds contact bits to the caller's flags. The transform is written only at the end of move(), so
 * the legs work on trial positions.
 */
#include "engine/physics/character_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/shape_values.h"

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979f;

float horizontalLength(Vector3 v) { return std::sqrt(v.x * v.x + v.z * v.z); }

}  // namespace

void CharacterController::setRadius(float radius) {
    if (!shape_values::accept(radius, "CharacterController radius on \"" + name() + "\"")) return;
    m_radius = radius;
    shapeChanged();
}

void CharacterController::setHeight(float height) {
    if (!shape_values::accept(height, "CharacterController height on \"" + name() + "\"")) return;
    m_height = height;
    shapeChanged();
}

void CharacterController::setStepOffset(float offset) {
    if (shape_values::accept(offset, "CharacterController step offset on \"" + name() + "\"")) m_stepOffset = offset;
}

void CharacterController::setSlopeLimit(float degrees) {
    if (shape_values::accept(degrees, "CharacterController slope limit on \"" + name() + "\""))
        m_slopeLimit = std::min(degrees, 90.0f);
}

Vector3 CharacterController::slide(Vector3 from, Vector3 motion, int iterations, unsigned& flags, bool land,
                                   float* landedAt) {
    World* world = gameObject().world();
    if (!world) return motion;
    PhysicsWorld& physics = world->subsystem<PhysicsWorld>();
    std::uint32_t mask = 0;
    int layer = gameObject().layer();
    for (int i = 0; i < 32; ++i)
        if (!physics.getIgnoreLayerCollision(layer, i)) mask |= 1u << i;
    // A surface is floor when its normal's y reaches this cosine: a limit of 45 degrees gives
    // about 0.707, so a 30 degree slope (0.866) passes and a 60 degree one (0.5) counts as a side.
    float floor = std::cos(m_slopeLimit * kPi / 180.0f);
    float height = std::max(m_height, 2 * m_radius);
    Vector3 position = from;
    Vector3 remaining = motion;
    for (int i = 0; i < iterations && remaining.sqrMagnitude() > 1e-12f; ++i) {
        Vector3 normal, point;
        float free = physics.sweepCapsule(this, position, m_radius, height, remaining, mask, normal, point);
        if (free >= 1) {
            position += remaining;
            break;
        }
        float length = remaining.magnitude();
        Vector3 direction = remaining / length;
        // free is a fraction of the motion: a length of 1 stopped at 0.5 with a skin of 0.02
        // travels 0.48 and leaves 0.52 to slide. The clamp keeps a mover already within the skin
        // from backing away.
        float travel = std::max(0.0f, free * length - m_skinWidth);
        position += direction * travel;
        // A contact no higher than the lower cap's centre is on the rounded bottom, not the
        // capsule's side.
        float bottomCentre = position.y - (height / 2 - m_radius);
        if (land && remaining.y < 0 && point.y <= bottomCentre + 1e-3f) {
            flags |= kBelow;
            if (landedAt) *landedAt = point.y;
            break;
        }
        if (remaining.y == 0)
            flags |= kSides;  // whatever blocks a walk is in the way, even a ledge's rounded edge
        else if (normal.y >= floor)
            flags |= kBelow;
        else if (normal.y <= -0.5f)
            flags |= kAbove;
        else
            flags |= kSides;
        Vector3 left = direction * (length - travel);
        if (remaining.y == 0) {
            // Walking never rides up an edge; ledges are climbed by the step only.
            Vector3 flat = Vector3{normal.x, 0, normal.z}.normalized();
            if (flat.sqrMagnitude() > 0) normal = flat;
        }
        // Drops the part heading into the surface: (0.5, 0, 0.5) left against a normal of (-1, 0,
        // 0) becomes (0, 0, 0.5).
        remaining = left - normal * Vector3::dot(left, normal);
    }
    return position - from;
}

unsigned CharacterController::move(Vector3 motion) {
    if (!finite(motion)) {
        Log::error("CharacterController on \"" + name() + "\": motion must be finite");
        return kNone;
    }
    World* world = gameObject().world();
    if (!world) return kNone;
    Transform& t = transform();
    Vector3 start = t.position() + center();
    Vector3 horizontal{motion.x, 0, motion.z};
    Vector3 vertical{0, motion.y, 0};
    unsigned flags = kNone;
    Vector3 moved = slide(start, horizontal, 4, flags);
    if ((flags & kSides) && m_stepOffset > 0 && motion.y <= 0) {
        // Climb a ledge: up by the step offset, across, and back down onto it (its
        // edge counts: the rounded bottom meets the edge before the top).
        unsigned stepFlags = kNone, downFlags = kNone;
        Vector3 up = slide(start, {0, m_stepOffset, 0}, 1, stepFlags);
        Vector3 across = slide(start + up, horizontal, 4, stepFlags);
        float landedAt = 0;
        // Goes down only as far as the way up really went, plus the skin: under a ceiling that
        // allowed 0.1, the drop is 0.12.
        Vector3 down = slide(start + up + across, {0, -(up.y + m_skinWidth), 0}, 1, downFlags, true, &landedAt);
        Vector3 stepped = up + across + down;
        float feet = start.y - std::max(m_height, 2 * m_radius) / 2;
        // The step must gain ground and land low enough: with feet at 0 and an offset of 0.3, a
        // top at 0.25 is taken and one at 0.35 is not.
        if ((downFlags & kBelow) && landedAt <= feet + m_stepOffset + 1e-3f &&
            horizontalLength(stepped) > horizontalLength(moved) + 1e-4f) {
            moved = stepped;
            flags = (flags & ~kSides) | (stepFlags & kSides) | kBelow;
        }
    }
    Vector3 position = start + moved;
    position += slide(position, vertical, 4, flags, true);
    // Standing: floor within a skin's width below, so a mover at rest stays grounded.
    unsigned probe = kNone;
    slide(position, {0, -2 * m_skinWidth, 0}, 1, probe, true);
    // The probe's bit stays out of m_flags, so a mover can be grounded while collisionFlags()
    // lacks kBelow.
    m_grounded = (flags & kBelow) || (probe & kBelow);
    m_flags = flags;
    float dt = world->deltaTime();
    // Taken from the displacement really made, so a fully blocked walk gives zero; a zero time
    // step does too.
    m_velocity = dt > 0 ? (position - start) / dt : Vector3{};
    t.setPosition(position - center());
    return flags;
}

}  // namespace engine

/*
 * Slides an object from a given start back to the place it holds now, one Mover component per
 * move. moveFrom retires a running Mover, adds a new one and calls begin, which records both ends,
 * builds the tweeny curve and places the object at the start. Update then turns the time elapsed
 * into a fraction and a position until the move lands and the component destroys itself. evaluate
 * gives the same easing curves without an object.
 */
#include "kits/tween/tween.h"

#include <tweeny/tweeny.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/core/property_registry.h"
#include "engine/core/time.h"

namespace kits::tween {

namespace {
// Overshoots by about a tenth near 40 % of the way, swings back under the
// target and is at rest on it at the end: the (1 - p) factor makes the end exact.
struct SpringEasing {
    template <class T>
    static T run(float p, T start, T end) {
        // At p = 0 settle is 1, which gives start. At p = 0.4 it is e^-1.6 * cos(pi) * 0.6, about
        // -0.12, so the value stands at 1.12 of the way.
        const float settle = std::exp(-4.0f * p) * std::cos(2.5f * 3.14159265f * p) * (1.0f - p);
        return static_cast<T>(start + (end - start) * (1.0f - settle));
    }
};

template <class E>
float runEasing(E easing, float p) {
    return easing.template run<float>(p, 0.0f, 1.0f);
}

// Whole milliseconds: tweeny counts durations in them; a move shorter than one is instant.
std::uint32_t milliseconds(double seconds) {
    // Written as a negated test so that NaN also counts as no time.
    if (!(seconds > 0)) return 0;
    const double ms = std::round(seconds * 1000.0);
    // Capped at the int32 maximum because Update seeks with a signed 32-bit millisecond count.
    return ms >= static_cast<double>(std::numeric_limits<std::int32_t>::max())
               ? static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max())
               : static_cast<std::uint32_t>(ms);
}
}  // namespace

std::optional<Ease> easeNamed(std::string_view name) {
    if (name == "linear") return Ease::Linear;
    if (name == "easeIn") return Ease::EaseIn;
    if (name == "easeOut") return Ease::EaseOut;
    if (name == "easeInOut") return Ease::EaseInOut;
    if (name == "spring") return Ease::Spring;
    return std::nullopt;
}

float evaluate(Ease ease, float progress) {
    // clamp would let NaN through, so it is turned into the start of the move first.
    const float p = std::isnan(progress) ? 0.0f : std::clamp(progress, 0.0f, 1.0f);
    switch (ease) {
        case Ease::Linear: return runEasing(tweeny::easing::linear, p);
        case Ease::EaseIn: return runEasing(tweeny::easing::quadraticIn, p);
        case Ease::EaseOut: return runEasing(tweeny::easing::quadraticOut, p);
        case Ease::EaseInOut: return runEasing(tweeny::easing::quadraticInOut, p);
        case Ease::Spring: return SpringEasing::run(p, 0.0f, 1.0f);
    }
    return p;
}

// The fraction of the way, 0 to 1 over the move's milliseconds.
struct Mover::Curve {
    tweeny::tween<float> tween;
    std::uint32_t ms = 0;
};

Mover::Mover() = default;
Mover::~Mover() = default;

double Mover::elapsed() const { return engine::Time::time() - m_began; }

void Mover::begin(const MoveFrom& how) {
    engine::Transform& t = transform();
    m_local = how.local;
    m_ease = how.ease;
    // Read before place(m_start) moves the object; afterwards the place to return to would be
    // lost.
    m_target = m_local ? t.localPosition() : t.position();
    m_start = {how.x.value_or(m_target.x), how.y.value_or(m_target.y), how.z.value_or(m_target.z)};
    m_began = engine::Time::time();
    m_curve = std::make_unique<Curve>();
    m_curve->ms = milliseconds(how.time);
    // At least 1 ms, so the tween never has zero length; ms itself keeps the 0 that makes the move
    // land at once below.
    m_curve->tween = tweeny::from(0.0f).to(1.0f).during(std::max<std::uint32_t>(m_curve->ms, 1u));
    switch (m_ease) {
        case Ease::Linear: m_curve->tween.via(tweeny::easing::linear); break;
        case Ease::EaseIn: m_curve->tween.via(tweeny::easing::quadraticIn); break;
        case Ease::EaseOut: m_curve->tween.via(tweeny::easing::quadraticOut); break;
        case Ease::EaseInOut: m_curve->tween.via(tweeny::easing::quadraticInOut); break;
        case Ease::Spring:
            m_curve->tween.via([](float p, float a, float b) { return SpringEasing::run(p, a, b); });
            break;
    }
    place(m_start);
    if (m_curve->ms == 0) {
        place(m_target);
        destroy();
    }
}

void Mover::place(engine::Vector3 at) {
    if (m_local)
        transform().setLocalPosition(at);
    else
        transform().setPosition(at);
}

void Mover::Update() {
    if (!m_curve || destroyRequested()) return;
    // Rounded to the millisecond, so a sum of frame lengths a hair short of the
    // move's time still lands.
    const double ms = std::round(elapsed() * 1000.0);
    // A 0.4 s move has ms = 400: at 0.3997 s elapsed the rounded 400 lands it. Placing m_target
    // itself keeps easing and lerp rounding out of the final position.
    if (ms >= m_curve->ms) {
        place(m_target);
        destroy();
        return;
    }
    // The signed integer cast selects tweeny's seek by milliseconds; a float argument would be
    // taken as a fraction of the whole.
    const float fraction = m_curve->tween.seek(static_cast<std::int32_t>(std::max(ms, 0.0)), true);
    place(engine::Vector3::lerp(m_start, m_target, fraction));
}

engine::GameObject& moveFrom(engine::GameObject& object, const MoveFrom& how) {
    // The old move is retired first, and begin then takes the object's present place as its
    // target. Replacing a move halfway therefore ends at that halfway place, not at the old
    // target.
    if (Mover* running = runningMove(object)) running->destroy();
    object.addComponent<Mover>().begin(how);
    return object;
}

Mover* runningMove(const engine::GameObject& object) {
    // A Mover asked to destroy itself may still be listed on the object, so it is skipped.
    for (Mover* mover : object.getComponents<Mover>())
        if (!mover->destroyRequested()) return mover;
    return nullptr;
}

namespace {
const bool kRegistered = [] {
    engine::PropertyRegistry::global().add<Mover>("Mover", "Behaviour");
    return true;
}();
}  // namespace

}  // namespace kits::tween

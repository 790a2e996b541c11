/*
 * Simulates one emitter's particles in two halves: advance ages, moves and removes the live ones,
 * then emitOver turns elapsed time into rate and burst counts for spawn. The spawn method alone
 * adds to m_particles, and it lowers the caller's `room` as it does so, so emitters sharing one
 * count share one limit. Random values come from m_rng, which spawn seeds before the first draw.
 * play() only raises flags; the new cycle is set up by the next emitOver. Sizes, colours and sheet
 * frames are worked out on request from a particle's age and are not stored back.
 */
#include "engine/render/particle_emitter.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/render/particle_system.h"

namespace engine {

namespace {

constexpr float kDegrees = 3.14159265f / 180.0f;
constexpr int kHardCap = 100000;  // per emitter, whatever content asks

float finiteOr(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

// A burst at a lower emission keeps at least one particle, so nothing authored disappears.
int scaled(int count, float scale) {
    // Three particles at scale 0.1 round to 0 and are raised to 1; a count of 0 or less passes
    // through and spawns nothing.
    if (count <= 0 || scale >= 1) return count;
    return std::max(1, static_cast<int>(std::lround(static_cast<float>(count) * scale)));
}

// Two unit vectors square to `axis` and to each other.
void basisOf(Vector3 axis, Vector3& a, Vector3& b) {
    // The helper must not be near parallel to `axis`, or the cross product shrinks towards zero
    // and cannot be normalised; a steep axis therefore uses X instead of Y.
    Vector3 helper = std::fabs(axis.y) < 0.9f ? Vector3{0, 1, 0} : Vector3{1, 0, 0};
    a = Vector3::cross(axis, helper).normalized();
    // Needs no normalising as long as `axis` is unit length, because `a` is already unit and
    // square to it.
    b = Vector3::cross(axis, a);
}

// `dir` tilted by `degrees` toward the perpendicular at `azimuth` (radians).
Vector3 tilt(Vector3 dir, float degrees, float azimuth) {
    // `dir` must be unit length; the result then is too.
    Vector3 a, b;
    basisOf(dir, a, b);
    float t = degrees * kDegrees;
    Vector3 side = a * std::cos(azimuth) + b * std::sin(azimuth);
    return dir * std::cos(t) + side * std::sin(t);
}

// With 3 keys, t = 0.75 gives at = 1.5, so keys[1] and keys[2] are blended half and half. The
// early returns keep i + 1 inside the list, and a NaN `t` yields the first key.
template <class T, class Lerp>
T sample(const std::vector<T>& keys, float t, T none, Lerp lerp) {
    if (keys.empty()) return none;
    if (keys.size() == 1 || !(t > 0)) return keys.front();
    if (t >= 1) return keys.back();
    float at = t * static_cast<float>(keys.size() - 1);
    auto i = static_cast<std::size_t>(at);
    return lerp(keys[i], keys[i + 1], at - static_cast<float>(i));
}

}  // namespace

// Keeps the top 24 bits of the product, which a float holds exactly, so the result is at least 0
// and below 1. The state must not be 0, since the shifts would leave it 0 for ever.
float ParticleEmitter::random01() {
    // xorshift64*: cheap, and the emitter's own, so particles never move the game's random sequence.
    m_rng ^= m_rng >> 12;
    m_rng ^= m_rng << 25;
    m_rng ^= m_rng >> 27;
    return static_cast<float>((m_rng * 0x2545F4914F6CDD1DULL) >> 40) * (1.0f / 16777216.0f);
}

// An even height along the axis plus an even angle covers the sphere uniformly, without crowding
// the poles. The max keeps rounding from handing sqrt a negative number.
Vector3 ParticleEmitter::randomUnit() {
    float z = randomSigned();
    float phi = random01() * 6.2831853f;
    float r = std::sqrt(std::max(0.0f, 1 - z * z));
    return {r * std::cos(phi), z, r * std::sin(phi)};
}

void ParticleEmitter::play() {
    m_playing = true;
    // The cycle itself starts at the next step, so fields set right after the
    // component is added (delay, seed) still count.
    m_restart = true;
}

// Zero in m_rng means not seeded yet. Seeding happens once, at the first spawn, so changing `seed`
// afterwards has no effect, and replaying carries the sequence on. The multiplication spreads
// small seeds over all 64 bits.
void ParticleEmitter::seedIfNeeded() {
    if (m_rng != 0) return;
    std::uint64_t s = seed != 0 ? static_cast<std::uint64_t>(static_cast<std::uint32_t>(seed)) : sequence() + 1;
    m_rng = s * 0x9E3779B97F4A7C15ULL;
    if (m_rng == 0) m_rng = 0x9E3779B97F4A7C15ULL;
}

void ParticleEmitter::stop() { m_playing = false; }

void ParticleEmitter::clear() { m_particles.clear(); }

// Skips the emission scale and the cycle, but spawn still applies maxParticles and the world's
// remaining room.
void ParticleEmitter::emit(int count) {
    std::size_t room = kHardCap;
    if (World* world = gameObject().world())
        if (auto* system = world->findSubsystem<ParticleSystem>()) room = system->room();
    int emitted = 0;
    spawn(count, room, emitted);
}

// Joins even when playOnAwake is off, so that particles fired through emit() are still moved and
// aged.
void ParticleEmitter::onEnabled() {
    if (World* world = gameObject().world()) world->subsystem<ParticleSystem>().join(*this);
    if (playOnAwake) play();
}

void ParticleEmitter::onDisabled() {
    // A pooled effect shown again starts fresh, not with the particles it had.
    m_particles.clear();
    m_playing = false;
    if (World* world = gameObject().world())
        if (auto* system = world->findSubsystem<ParticleSystem>()) system->leave(*this);
}

float ParticleEmitter::sizeAt(float t) const {
    return sample(sizeOverLife, t, 1.0f, [](float a, float b, float f) { return a + (b - a) * f; });
}

Color ParticleEmitter::colorAt(float t) const {
    Color c = sample(colorOverLife, t, Color::white(), [](Color a, Color b, float f) {
        return Color{a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f, a.a + (b.a - a.a) * f};
    });
    // The two curves multiply: alpha 0.5 from the colour keys and 0.5 from the alpha keys give
    // 0.25.
    c.a *= sample(alphaOverLife, t, 1.0f, [](float a, float b, float f) { return a + (b - a) * f; });
    return c;
}

int ParticleEmitter::frameOf(const Particle& p) const {
    const int frames = std::max(1, sheetColumns) * std::max(1, sheetRows);
    if (frames <= 1) return 0;
    // With 4 frames, a birth frame of 3, frameRate 10 and age 0.25, f is 5.5, which truncates to 5
    // and wraps to 1. With frameRate 0, a random birth frame is held for life; otherwise age picks
    // the frame.
    float f = p.frame;
    if (frameRate > 0)
        f += p.age * frameRate;
    else if (!randomFrame)
        f = p.lifetime > 0 ? p.age / p.lifetime * static_cast<float>(frames) : 0;
    int i = static_cast<int>(f);
    if (frameRate > 0) return ((i % frames) + frames) % frames;
    // At the very end of life age / lifetime reaches 1 and would give one frame past the last.
    return std::clamp(i, 0, frames - 1);
}

void ParticleEmitter::advance(float dt) {
    if (!(dt > 0) || m_particles.empty()) return;
    const Transform& t = transform();
    const bool local = space == ParticleSpace::Local;
    const Quaternion rotation = t.rotation();
    const Vector3 origin = local ? Vector3{0, 0, 0} : t.position();
    const Vector3 axis = local ? Vector3{0, 1, 0} : rotation * Vector3{0, 1, 0};
    // Gravity is given in world axes, so local particles need it turned into the emitter's frame.
    const Vector3 g = local ? rotation.inverse() * gravity : gravity;
    // Drag 2 over 0.1 s keeps 0.8 of the velocity. The clamp makes a large drag or a long step
    // stop the particle instead of reversing it.
    const float keep = std::clamp(1 - finiteOr(drag, 0) * dt, 0.0f, 1.0f);
    const float radial = finiteOr(radialAcceleration, 0);
    const float orbit = finiteOr(orbitalVelocity, 0) * kDegrees * dt;
    const float c = std::cos(orbit), s = std::sin(orbit);
    for (std::size_t i = 0; i < m_particles.size();) {
        Particle& p = m_particles[i];
        p.age += dt;
        if (p.age >= p.lifetime) {
            // The last particle fills the gap and `i` stays put, so the moved one is still
            // processed this step. Removal therefore does not preserve particle order.
            p = m_particles.back();
            m_particles.pop_back();
            continue;
        }
        Vector3 accel = g;
        if (radial != 0 || orbit != 0) {
            Vector3 rel = p.position - origin;
            // Removes the part along the axis, leaving the offset straight out from it. Dividing
            // by `d` below gives the push its set strength at any distance, and the threshold
            // avoids dividing by almost zero on the axis.
            Vector3 out = rel - axis * Vector3::dot(rel, axis);
            float d = out.magnitude();
            if (radial != 0 && d > 1e-5f) accel += out * (radial / d);
            if (orbit != 0) {
                // Rodrigues about the axis: the swirl carries the particle round and turns its heading
                // with it, so a push outward stays outward and a funnel widens as it rises.
                auto turn = [&](Vector3 v) {
                    return v * c + Vector3::cross(axis, v) * s + axis * (Vector3::dot(axis, v) * (1 - c));
                };
                p.position = origin + turn(rel);
                p.velocity = turn(p.velocity);
            }
        }
        // Velocity is updated before position, so the move already includes this step's
        // acceleration and drag.
        p.velocity = (p.velocity + accel * dt) * keep;
        p.position += p.velocity * dt;
        p.rotation += p.angularVelocity * dt;
        ++i;
    }
}

int ParticleEmitter::emitOver(float dt, std::size_t& room, float scale) {
    int emitted = 0;
    if (!m_playing) return 0;
    if (m_restart) {
        m_restart = false;
        m_delayLeft = std::max(0.0f, finiteOr(startDelay, 0));
        m_cycleTime = 0;
        m_rateCarry = 0;
        m_burstPending = true;
    }
    // A zero step is valid: it still restarts the cycle and, with no delay left, fires the opening
    // bursts.
    dt = std::max(0.0f, finiteOr(dt, 0));
    if (m_delayLeft > 0) {
        // Time beyond the delay goes to the cycle: 0.3 s of delay in a 0.5 s step leaves 0.2 s for
        // emission.
        float used = std::min(m_delayLeft, dt);
        m_delayLeft -= used;
        dt -= used;
        if (m_delayLeft > 0) return 0;
    }
    const float cycle = std::max(1e-3f, finiteOr(duration, 1));
    const float perSecond = std::max(0.0f, finiteOr(rate, 0));
    float from = m_cycleTime;
    // A tiny looping cycle in a long frame must not spin for ever.
    for (int guard = 0; guard < 1000; ++guard) {
        // Bursts at time 0 need this flag because the window test below excludes its own start.
        if (m_burstPending) {
            for (const ParticleBurst& b : bursts)
                if (b.time <= 0) spawn(scaled(b.count, scale), room, emitted);
            m_burstPending = false;
        }
        if (!(dt > 0)) break;
        // Within the cycle the whole step is spent at once; only a wrap leaves a rest
        // (float rounding must never leave a crumb of time that spins this loop).
        const bool wraps = from + dt >= cycle;
        // With a cycle of 1, from 0.9 and dt 0.3, this pass covers 0.1 s and the next starts at 0
        // with 0.2 s left.
        float to = wraps ? cycle : from + dt;
        float span = std::max(0.0f, to - from);
        // Open at the start and closed at the end, so a burst on a step boundary fires once. One
        // timed after the cycle's end does not fire.
        for (const ParticleBurst& b : bursts)
            if (b.time > from && b.time <= to) spawn(scaled(b.count, scale), room, emitted);
        // At 10 a second and 0.016 s steps, 0.16 is added each time; the seventh step reaches
        // 1.12, emits one and carries 0.12. The whole part is deducted even if spawn has no room,
        // so nothing queues up.
        m_rateCarry += perSecond * scale * span;
        if (m_rateCarry >= 1) {
            int n = static_cast<int>(m_rateCarry);
            m_rateCarry -= static_cast<float>(n);
            spawn(n, room, emitted);
        }
        dt = wraps ? std::max(0.0f, dt - span) : 0.0f;
        from = to;
        if (from >= cycle) {
            if (!looping) {
                m_playing = false;
                break;
            }
            from = 0;
            // The next pass fires these before it checks for remaining time, so a step ending
            // exactly on the wrap still opens the new cycle.
            m_burstPending = true;
        }
    }
    m_cycleTime = from;
    return emitted;
}

// Advancing first lets deaths free space under maxParticles and keeps newborns at age 0 for this
// step. ParticleSystem::animate calls the two halves separately, so every emitter advances before
// one emits.
int ParticleEmitter::simulate(float deltaTime, std::size_t room) {
    advance(deltaTime);
    return emitOver(deltaTime, room);
}

void ParticleEmitter::spawn(int count, std::size_t& room, int& emitted) {
    const auto cap = static_cast<std::size_t>(std::clamp(maxParticles, 0, kHardCap));
    // Must come before the subtraction below: if maxParticles was lowered under the live count,
    // the unsigned difference would wrap to a huge number.
    if (count <= 0 || m_particles.size() >= cap || room == 0) return;
    seedIfNeeded();
    auto n = std::min({static_cast<std::size_t>(count), cap - m_particles.size(), room});
    room -= n;
    emitted += static_cast<int>(n);
    const Transform& t = transform();
    const bool local = space == ParticleSpace::Local;
    const Matrix4x4& toWorld = t.localToWorldMatrix();
    const Quaternion rotation = t.rotation();
    // basisOf and tilt need a unit vector; a direction of almost no length falls back to up.
    Vector3 heading = direction.magnitude() > 1e-6f ? direction.normalized() : Vector3{0, 1, 0};
    const float r0 = std::max(0.0f, finiteOr(radius, 0));
    const float thick = std::clamp(finiteOr(radiusThickness, 1), 0.0f, 1.0f);
    const float life = std::max(1e-3f, finiteOr(lifetime, 1));
    const int frames = std::max(1, sheetColumns) * std::max(1, sheetRows);
    for (std::size_t k = 0; k < n; ++k) {
        Vector3 pos{0, 0, 0}, dir = heading;
        switch (shape) {
            case ParticleShape::Point: break;
            case ParticleShape::Sphere: {
                Vector3 u = randomUnit();
                float inner = 1 - thick;
                // The cube root offsets the small volume near the centre, so a full ball fills
                // evenly. Thickness 0.25 limits r to the outer quarter of the radius.
                float r = r0 * (inner + (1 - inner) * std::cbrt(random01()));
                pos = u * r;
                dir = u;
                break;
            }
            case ParticleShape::Cone: {
                float az = random01() * 6.2831853f;
                // Works in squared radius so that particles spread evenly over the disc's area.
                // Thickness 0.5 gives inner = 0.25, hence f from 0.5 to 1.
                float inner = (1 - thick) * (1 - thick);
                float f = std::sqrt(inner + (1 - inner) * random01());
                Vector3 a, b;
                basisOf(heading, a, b);
                Vector3 side = a * std::cos(az) + b * std::sin(az);
                pos = side * (r0 * f);
                // Edge particles lean out by the full angle; a point cone scatters within it.
                float lean = r0 > 0 ? angle * f : angle * std::sqrt(random01());
                // Reuses the azimuth of the start position, so each particle leans away from the
                // disc's centre.
                dir = tilt(heading, lean, az);
                break;
            }
            case ParticleShape::Box:
                pos = {randomSigned() * 0.5f * boxSize.x, randomSigned() * 0.5f * boxSize.y,
                       randomSigned() * 0.5f * boxSize.z};
                break;
            case ParticleShape::Ring: {
                float az = random01() * 6.2831853f;
                float r = r0 * (1 - thick * random01());
                Vector3 out{std::cos(az), 0, std::sin(az)};
                pos = out * r;
                dir = out;
                break;
            }
        }
        if (spread > 0) dir = tilt(dir, spread * random01(), random01() * 6.2831853f);
        Particle p;
        float speed = startSpeed * (1 + speedRandom * randomSigned());
        // Start points take the whole matrix but velocities only the rotation, so a scaled emitter
        // does not throw particles faster.
        p.position = local ? pos : toWorld.multiplyPoint(pos);
        p.velocity = (local ? dir : rotation * dir) * finiteOr(speed, 0);
        // Randomness only shortens life: 2 s with 0.5 gives between 1 and 2 s. The 0.99 limit
        // keeps the lifetime above zero.
        p.lifetime = life * (1 - std::clamp(lifetimeRandom, 0.0f, 0.99f) * random01());
        p.size = std::max(0.0f, finiteOr(startSize * (1 + sizeRandom * randomSigned()), 0));
        p.rotation = startRotation + rotationRandom * randomSigned();
        p.angularVelocity = angularVelocity + angularRandom * randomSigned();
        if (randomColor) {
            // One draw serves all four channels, so the result lies on the line between the two
            // colours.
            float f = random01();
            p.color = {startColor.r + (startColorAlt.r - startColor.r) * f,
                       startColor.g + (startColorAlt.g - startColor.g) * f,
                       startColor.b + (startColorAlt.b - startColor.b) * f,
                       startColor.a + (startColorAlt.a - startColor.a) * f};
        } else {
            p.color = startColor;
        }
        // random01() stays below 1, so the floor never reaches `frames`.
        p.frame = randomFrame ? std::floor(random01() * static_cast<float>(frames)) : 0;
        m_particles.push_back(p);
    }
}

}  // namespace engine

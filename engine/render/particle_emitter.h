#pragma once
// Particle emitters: a component that spawns small camera-facing quads and
// moves them on game time (the world's ParticleSystem steps every live emitter
// in the animate phase, so a paused game freezes them and headless runs
// simulate them as a window does). present/ draws what is alive.
//
// One emission cycle lasts `duration` seconds of game time: `rate` particles a
// second are spread evenly over it and each burst fires once a cycle at its
// time. A looping emitter starts the next cycle at once; one that does not
// stops emitting at the end of its cycle. stop() stops emitting softly: the
// particles already out live their lifetime. clear() takes them all away.
//
// What the caller may rely on:
//  - An emitter plays from the frame it becomes live (playOnAwake) and is
//    silent while not live; particles are not drawn while it is not live.
//  - It never holds more than `maxParticles`, and the world never more than
//    ParticleSystem::worldCap() across every emitter: emission past a cap is
//    dropped, never queued.
//  - The same emitter with the same `seed` and frames gives the same particles.
//  - Curves over life (size, colour, alpha) are lists of keys spread evenly
//    from birth (first key) to death (last key), linearly blended; an empty
//    list is 1 (white for colour).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/enableable.h"
#include "engine/core/math.h"
#include "engine/render/texture2d.h"

namespace engine {

enum class ParticleShape { Point, Sphere, Cone, Box, Ring };
enum class ParticleSpace { World, Local };
enum class ParticleBlend { Alpha, Additive };

/// `count` particles at once, `time` seconds into each cycle.
struct ParticleBurst {
    float time = 0;
    int count = 1;
    friend bool operator==(const ParticleBurst&, const ParticleBurst&) = default;
};

/// One live particle. In world space positions are world positions; in local
/// space they are relative to the emitter's transform (moving with it).
struct Particle {
    Vector3 position;
    Vector3 velocity;
    float age = 0;
    float lifetime = 1;
    float size = 1;          ///< start size; the size curve scales it
    float rotation = 0;      ///< degrees, in the screen plane
    float angularVelocity = 0;
    Color color = Color::white();  ///< start colour; the colour and alpha curves scale it
    float frame = 0;         ///< texture sheet frame at birth (a random frame, or 0)
};

class ParticleEmitter : public Enableable {
public:
    // ---- Emission --------------------------------------------------------
    bool playOnAwake = true;
    bool looping = true;
    /// Seconds of one cycle (above 0).
    float duration = 5;
    /// Seconds of game time before the first cycle begins.
    float startDelay = 0;
    /// Particles a second over the cycle.
    float rate = 10;
    std::vector<ParticleBurst> bursts;
    /// This emitter's cap on live particles.
    int maxParticles = 1000;
    /// 0: a seed of its own, from the emitter's creation order.
    int seed = 0;

    // ---- Each particle at birth (value ± random part) ----------------------
    float lifetime = 1;
    float lifetimeRandom = 0;  ///< fraction of `lifetime` taken off at random (0..1)
    float startSpeed = 1;
    float speedRandom = 0;     ///< fraction of `startSpeed`, ± (0..1)
    float startSize = 0.5f;
    float sizeRandom = 0;      ///< fraction of `startSize`, ± (0..1)
    float startRotation = 0;   ///< degrees
    float rotationRandom = 0;  ///< ± degrees
    float angularVelocity = 0; ///< degrees a second
    float angularRandom = 0;   ///< ± degrees a second
    Color startColor = Color::white();
    /// Each particle's colour is a random blend between startColor and this.
    Color startColorAlt = Color::white();
    bool randomColor = false;

    // ---- Shape: where particles start and where they head ----------------
    /// Point: at the origin along `direction`. Sphere: in a ball of `radius`,
    /// outward. Cone: on a disc of `radius`, within `angle` of `direction`.
    /// Box: in `boxSize`, along `direction`. Ring: on a circle of `radius` in
    /// the emitter's horizontal plane, outward.
    ParticleShape shape = ParticleShape::Point;
    float radius = 1;
    /// 1 fills the shape, 0 only its surface (sphere, ring, cone disc).
    float radiusThickness = 1;
    /// Cone half-angle, degrees.
    float angle = 25;
    Vector3 boxSize{1, 1, 1};
    /// Local direction for point, cone and box (need not be unit length).
    Vector3 direction{0, 1, 0};
    /// ± degrees of random scatter around the shape's direction.
    float spread = 0;

    // ---- Motion --------------------------------------------------------------
    /// World units a second squared (world axes, also in local space).
    Vector3 gravity{0, 0, 0};
    /// Fraction of velocity lost a second (0 none).
    float drag = 0;
    /// Degrees a second about the emitter's up axis through its origin: a swirl.
    float orbitalVelocity = 0;
    /// Units a second squared away from the emitter's up axis (negative pulls in).
    float radialAcceleration = 0;

    // ---- Over life -----------------------------------------------------------
    std::vector<float> sizeOverLife;
    std::vector<Color> colorOverLife;
    std::vector<float> alphaOverLife;

    // ---- Drawing ---------------------------------------------------------------
    /// nullptr: a soft disc. A sheet of sheetColumns × sheetRows frames, read
    /// left to right, top row first.
    std::shared_ptr<const Texture2D> texture;
    int sheetColumns = 1;
    int sheetRows = 1;
    /// Frames a second from the birth frame; 0 plays the sheet once over the life.
    float frameRate = 0;
    bool randomFrame = false;
    ParticleSpace space = ParticleSpace::World;
    ParticleBlend blend = ParticleBlend::Alpha;
    /// Drawn as a streak along its velocity: length = speed × this (0 = square quad).
    float stretch = 0;

    // ---- Control -----------------------------------------------------------------
    /// Starts (or restarts) a cycle from its beginning; live particles stay.
    void play();
    /// Stops emitting; live particles live out their lifetime.
    void stop();
    /// Removes every live particle (emission state unchanged).
    void clear();
    /// Fires `count` particles now, whether or not it is playing.
    void emit(int count);
    bool isEmitting() const { return m_playing; }
    /// Emitting, or particles still alive.
    bool isAlive() const { return m_playing || !m_particles.empty(); }
    std::size_t particleCount() const { return m_particles.size(); }
    const std::vector<Particle>& particles() const { return m_particles; }
    /// Seconds into the current cycle (after the start delay).
    float cycleTime() const { return m_cycleTime; }

    /// Advances `deltaTime` seconds: ages and moves particles, removes the
    /// dead, then emits. `room` is how many more the world allows; returns how
    /// many were emitted. Called by ParticleSystem; tests may call it directly.
    int simulate(float deltaTime, std::size_t room);

    /// The curves at `t` (0 birth .. 1 death).
    float sizeAt(float t) const;
    Color colorAt(float t) const;
    /// The particle's sheet frame now.
    int frameOf(const Particle& p) const;

    std::string typeName() const override { return "ParticleEmitter"; }

protected:
    void onEnabled() override;
    void onDisabled() override;

private:
    friend class ParticleSystem;
    void seedIfNeeded();
    void advance(float dt);
    int emitOver(float dt, std::size_t& room, float scale = 1);
    void spawn(int count, std::size_t& room, int& emitted);
    float random01();
    float randomSigned() { return random01() * 2 - 1; }
    Vector3 randomUnit();

    std::vector<Particle> m_particles;
    bool m_playing = false;
    bool m_restart = false;  // play() asked for a new cycle
    float m_delayLeft = 0;
    float m_cycleTime = 0;
    float m_rateCarry = 0;   // fraction of a particle owed by the rate
    bool m_burstPending = false;  // the cycle's bursts at time 0 are still to fire
    std::uint64_t m_rng = 0;
    std::size_t m_systemSlot = static_cast<std::size_t>(-1);
};

}  // namespace engine

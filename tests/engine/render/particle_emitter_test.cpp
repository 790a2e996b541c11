// Particle emitters and the particle subsystem, on the deterministic clock.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/property_registry.h"
#include "engine/render/particle_emitter.h"
#include "engine/render/particle_system.h"
#include "tests/support/engine_test.h"

namespace {

using engine::GameObject;
using engine::ParticleEmitter;
using engine::Vector3;

// Sets up emitters, runs the clock with step() or advance(), and compares the particles with
// numbers worked out from rate, lifetime and the motion fields. emitter() makes a game object,
// places it and adds the component; fields are then set before time runs or emit() is called.
// system() gives the world's particle subsystem, which holds the list of emitters and the cap they
// share. Tests that need exact counts set rate to 0 and use bursts or emit().
class ParticleTest : public testing_support::EngineTest {
protected:
    engine::ParticleSystem& system() { return world().subsystem<engine::ParticleSystem>(); }
    ParticleEmitter& emitter(const std::string& name = "fx", Vector3 at = {0, 0, 0}) {
        auto& o = GameObject::create(name);
        o.transform().setPosition(at);
        return o.addComponent<ParticleEmitter>();
    }
};

TEST_F(ParticleTest, RateFillsToRateTimesLifetimeAndHolds) {
    auto& e = emitter();
    e.rate = 30;
    e.lifetime = 1;
    e.duration = 2;
    // 30 a second for 0.5 s gives 15. The margin of 1 allows for a particle due right at a frame's
    // edge.
    advance(0.5);
    EXPECT_NEAR(static_cast<double>(e.particleCount()), 15, 1);
    advance(1.0);
    EXPECT_NEAR(static_cast<double>(e.particleCount()), 30, 1) << "rate × lifetime once the first ones die";
    // The run is now 4.5 s long, so the 2 s cycle has restarted twice.
    advance(3.0);
    EXPECT_NEAR(static_cast<double>(e.particleCount()), 30, 1) << "a looping emitter holds across cycles";
    EXPECT_TRUE(e.isEmitting());
}

TEST_F(ParticleTest, BurstsFireOnceACycleAndAOneShotDiesOut) {
    auto& e = emitter();
    e.rate = 0;
    e.looping = false;
    e.duration = 1;
    e.lifetime = 0.8f;
    e.bursts = {{0, 5}, {0.5f, 3}};
    step(1);
    EXPECT_EQ(e.particleCount(), 5u) << "the burst at 0 fires in the first frame";
    advance(0.5);
    EXPECT_EQ(e.particleCount(), 8u);
    // About 0.92 s in, the first five have passed their 0.8 s, while the three born at 0.5 s live
    // until about 1.3 s.
    advance(0.4);
    EXPECT_EQ(e.particleCount(), 3u) << "the first five lived 0.8 s";
    advance(1.0);
    EXPECT_EQ(e.particleCount(), 0u);
    EXPECT_FALSE(e.isEmitting());
    // Not emitting only means no new particles. An emitter is done when its last one has died too.
    EXPECT_FALSE(e.isAlive());

    auto& loop = emitter("loop");
    loop.rate = 0;
    loop.duration = 0.5f;
    loop.lifetime = 10;
    loop.bursts = {{0, 2}};
    advance(1.2);  // cycles start at 0, 0.5 and 1.0
    // Three cycles of 2 make 6, and with a lifetime of 10 s none has died yet.
    EXPECT_EQ(loop.particleCount(), 6u);
}

TEST_F(ParticleTest, CapsPerEmitterAndPerWorldDropWhatDoesNotFit) {
    auto& a = emitter("a");
    a.rate = 1000;
    a.lifetime = 5;
    a.maxParticles = 20;
    // The rate asks for 500 particles in this time, so the cap of 20 is what limits them.
    advance(0.5);
    EXPECT_EQ(a.particleCount(), 20u);

    system().setWorldCap(50);
    auto& b = emitter("b");
    b.rate = 1000;
    b.lifetime = 5;
    b.maxParticles = 1000;
    advance(0.5);
    // The first emitter still holds its 20, because they live 5 s, which leaves 50 - 20 = 30.
    EXPECT_EQ(b.particleCount(), 30u) << "what the world cap leaves";
    EXPECT_EQ(system().liveParticles(), 50u);
    EXPECT_EQ(system().room(), 0u);
    b.emit(10);
    EXPECT_EQ(b.particleCount(), 30u) << "emit() obeys the caps too";
}

TEST_F(ParticleTest, PausedGameFreezesParticlesAndEmission) {
    auto& e = emitter();
    e.rate = 20;
    e.lifetime = 1;
    advance(0.5);
    const std::size_t before = e.particleCount();
    // The count alone could hold steady while particles die and are replaced, so the age of one is
    // checked as well.
    const float age = e.particles().front().age;
    world().setTimeScale(0);
    advance(2);
    EXPECT_EQ(e.particleCount(), before);
    EXPECT_FLOAT_EQ(e.particles().front().age, age);
    world().setTimeScale(1);
    advance(2);
    // Back at rate × lifetime, 20 × 1. Had the 2 s pause been counted as emission time, its
    // particles would show up here.
    EXPECT_NEAR(static_cast<double>(e.particleCount()), 20, 1);
}

TEST_F(ParticleTest, SoftStopLetsLiveParticlesFinishAndPlayStartsAgain) {
    auto& e = emitter();
    e.rate = 50;
    e.lifetime = 1;
    advance(1.5);
    e.stop();
    EXPECT_FALSE(e.isEmitting());
    EXPECT_TRUE(e.isAlive());
    // Half a lifetime after the stop about half of the 50 should be left, so the bounds of 10 and
    // 40 are wide.
    advance(0.5);
    EXPECT_GT(e.particleCount(), 10u) << "not cut off";
    EXPECT_LT(e.particleCount(), 40u) << "no new ones";
    // That makes 1.1 s since the stop, longer than the 1 s lifetime, so the last particle is gone.
    advance(0.6);
    EXPECT_EQ(e.particleCount(), 0u);
    e.play();
    advance(0.5);
    EXPECT_GT(e.particleCount(), 20u);
    // Unlike stop(), clear() removes the live particles at once.
    e.clear();
    EXPECT_EQ(e.particleCount(), 0u);
}

TEST_F(ParticleTest, StartDelayHoldsTheFirstParticle) {
    auto& e = emitter();
    e.startDelay = 1;
    e.rate = 10;
    e.bursts = {{0, 4}};
    advance(0.9);
    EXPECT_EQ(e.particleCount(), 0u);
    // At 1.1 s the delay is over. Burst times count from its end, so the burst at 0 fires now and
    // not at the start.
    advance(0.2);
    EXPECT_GE(e.particleCount(), 4u);
}

TEST_F(ParticleTest, DisabledOrInactiveEmitterLeavesAndStartsFreshWhenBack) {
    auto& e = emitter();
    e.rate = 100;
    advance(0.3);
    EXPECT_EQ(system().emitters().size(), 1u);
    e.gameObject().setActive(false);
    // Checked without a frame in between: going inactive drops the particles and leaves the
    // system's list straight away.
    EXPECT_EQ(e.particleCount(), 0u);
    EXPECT_TRUE(system().emitters().empty());
    advance(0.3);
    e.gameObject().setActive(true);
    // The 0.3 s spent inactive must not be made up for with particles on waking.
    EXPECT_EQ(e.particleCount(), 0u);
    advance(0.1);
    EXPECT_GT(e.particleCount(), 0u) << "plays again on waking";
    e.playOnAwake = false;
    // Switching the component off and on takes the same path as the object's activity, now with
    // playOnAwake off.
    e.setEnabled(false);
    e.setEnabled(true);
    advance(0.3);
    EXPECT_EQ(e.particleCount(), 0u) << "without playOnAwake it waits for play()";
}

TEST_F(ParticleTest, GravityDragAndSwirlMoveParticles) {
    auto& e = emitter("fx", {5, 0, 0});
    e.rate = 0;
    e.lifetime = 10;
    e.startSpeed = 0;
    e.gravity = {0, -10, 0};
    // One particle from emit() with rate 0, so particles()[0] is known to be this one.
    e.emit(1);
    advance(1);
    // Semi-implicit Euler at 60 frames: close to the exact fall of 5 m.
    EXPECT_NEAR(e.particles()[0].velocity.y, -10, 0.2);
    // Velocity is updated before position, so 60 steps add up to 10 × (1 + ... + 60) / 3600 = 5.08
    // m, within the 0.2 allowed.
    EXPECT_NEAR(e.particles()[0].position.y, -5, 0.2);

    auto& d = emitter("drag");
    d.rate = 0;
    d.lifetime = 10;
    d.startSpeed = 10;
    d.direction = {1, 0, 0};
    d.drag = 1;
    d.emit(1);
    advance(1);
    // Drag 1 leaves 10 / e, about 3.68, after one second.
    EXPECT_NEAR(d.particles()[0].velocity.x, 10 * std::exp(-1.0), 0.2) << "drag takes a fraction a second";

    auto& s = emitter("swirl", {0, 0, 0});
    s.rate = 0;
    s.lifetime = 10;
    s.startSpeed = 0;
    s.shape = engine::ParticleShape::Ring;
    s.radius = 2;
    // Thickness 0 puts the particle right on the rim, so its distance from the axis starts at
    // exactly 2.
    s.radiusThickness = 0;
    s.orbitalVelocity = 90;
    s.emit(1);
    Vector3 from = s.particles()[0].position;
    advance(1);
    Vector3 to = s.particles()[0].position;
    // Steps along the tangent would creep outward, to about 2.04 after 60 frames, so the position
    // has to be turned about the axis.
    EXPECT_NEAR(to.magnitude(), 2, 1e-3) << "a swirl keeps the distance to the axis";
    // Both vectors have length 2, so the dot product over 4 is the cosine of the angle between
    // them, which is 0 at 90 degrees.
    EXPECT_NEAR(Vector3::dot(from, to) / 4, 0, 0.02) << "90 degrees a second";

    // A push outward under a fast swirl (a whirlwind's funnel) widens as it would without the swirl:
    // the swirl turns the particle's heading with it, so what was outward stays outward.
    for (float orbit : {0.0f, 230.0f}) {
        SCOPED_TRACE(orbit);
        auto& f = emitter("funnel", {0, 0, 0});
        f.rate = 0;
        f.lifetime = 10;
        f.startSpeed = 0;
        f.shape = engine::ParticleShape::Ring;
        f.radius = 1;
        f.radiusThickness = 0;
        f.orbitalVelocity = orbit;
        f.radialAcceleration = 1;
        f.emit(1);
        advance(2);
        const Vector3 at = f.particles()[0].position;
        // 1 + 0.5 × 1 × 2² = 3 with or without the swirl.
        EXPECT_NEAR(std::hypot(at.x, at.z), 1 + 0.5f * 1 * 2 * 2, 0.1f) << "r0 + a t^2 / 2";
        f.gameObject().destroy();
    }
}

TEST_F(ParticleTest, LocalParticlesMoveWithTheEmitterWorldOnesStay) {
    auto& w = emitter("world", {0, 0, 0});
    auto& l = emitter("local", {0, 0, 0});
    for (ParticleEmitter* e : {&w, &l}) {
        e->rate = 0;
        e->startSpeed = 0;
        e->lifetime = 10;
        e->emit(1);
    }
    l.space = engine::ParticleSpace::Local;
    // The first particle was emitted in the default space, so it is dropped and a new one emitted
    // after the switch to Local.
    l.clear();
    l.emit(1);
    w.transform().setPosition({10, 0, 0});
    l.transform().setPosition({10, 0, 0});
    step(1);
    EXPECT_NEAR(w.particles()[0].position.x, 0, 1e-5);
    // A local particle's position is relative to the emitter, so it needs transformPoint before it
    // can be compared in world space.
    EXPECT_NEAR(l.transform().transformPoint(l.particles()[0].position).x, 10, 1e-5);
}

TEST_F(ParticleTest, ShapesPlaceAndAimTheirParticles) {
    struct Case {
        engine::ParticleShape shape;
        const char* name;
    };
    const Case cases[] = {{engine::ParticleShape::Point, "point"}, {engine::ParticleShape::Sphere, "sphere"},
                          {engine::ParticleShape::Cone, "cone"},   {engine::ParticleShape::Box, "box"},
                          {engine::ParticleShape::Ring, "ring"}};
    for (const Case& c : cases) {
        auto& e = emitter(c.name, {0, 10, 0});
        e.rate = 0;
        e.lifetime = 5;
        e.shape = c.shape;
        e.radius = 2;
        e.angle = 30;
        e.boxSize = {2, 4, 6};
        // At speed 1 the velocity is itself the unit direction, so its parts can be checked as
        // sines and cosines.
        e.startSpeed = 1;
        // No time runs before the checks, so positions and velocities are as the shape first
        // placed them.
        e.emit(200);
        for (const engine::Particle& p : e.particles()) {
            Vector3 at = p.position - Vector3{0, 10, 0};
            Vector3 dir = p.velocity;
            ASSERT_NEAR(dir.magnitude(), 1, 1e-4) << c.name;
            switch (c.shape) {
                case engine::ParticleShape::Point:
                    ASSERT_NEAR(at.magnitude(), 0, 1e-5);
                    ASSERT_NEAR(dir.y, 1, 1e-5);
                    break;
                case engine::ParticleShape::Sphere:
                    ASSERT_LE(at.magnitude(), 2.0001f);
                    // Close to the centre the offset is too short to give a reliable direction, so
                    // those particles are passed over.
                    if (at.magnitude() > 0.05f) ASSERT_GT(Vector3::dot(at.normalized(), dir), 0.999f) << "outward";
                    break;
                case engine::ParticleShape::Cone:
                    ASSERT_NEAR(at.y, 0, 1e-5) << "on the base disc";
                    ASSERT_LE(at.magnitude(), 2.0001f);
                    // A unit direction within 30 degrees of up has y of at least cos 30, about
                    // 0.866.
                    ASSERT_GE(dir.y, std::cos(30 * 3.14159265f / 180) - 1e-4) << "within the angle";
                    break;
                case engine::ParticleShape::Box:
                    // boxSize holds full edge lengths, so 2, 4 and 6 reach 1, 2 and 3 either side
                    // of the centre.
                    ASSERT_LE(std::fabs(at.x), 1.0001f);
                    ASSERT_LE(std::fabs(at.y), 2.0001f);
                    ASSERT_LE(std::fabs(at.z), 3.0001f);
                    break;
                case engine::ParticleShape::Ring:
                    ASSERT_NEAR(at.y, 0, 1e-5);
                    ASSERT_LE(at.magnitude(), 2.0001f);
                    ASSERT_NEAR(dir.y, 0, 1e-5) << "outward in the plane";
                    break;
            }
        }
    }
    auto& thin = emitter("thin ring");
    thin.shape = engine::ParticleShape::Ring;
    thin.radius = 3;
    thin.radiusThickness = 0;
    thin.emit(50);
    for (const engine::Particle& p : thin.particles()) ASSERT_NEAR(p.position.magnitude(), 3, 1e-4);
}

TEST_F(ParticleTest, CurvesSpreadTheirKeysOverLifeAndFramesPlay) {
    auto& e = emitter();
    EXPECT_FLOAT_EQ(e.sizeAt(0.3f), 1) << "no keys is 1";
    e.sizeOverLife = {0, 2, 1};
    EXPECT_FLOAT_EQ(e.sizeAt(0), 0);
    // Three keys sit at 0, 0.5 and 1, so 0.25 is halfway between 0 and 2.
    EXPECT_FLOAT_EQ(e.sizeAt(0.25f), 1);
    EXPECT_FLOAT_EQ(e.sizeAt(0.5f), 2);
    EXPECT_FLOAT_EQ(e.sizeAt(1), 1);
    e.colorOverLife = {{1, 0, 0, 1}, {0, 0, 1, 1}};
    e.alphaOverLife = {1, 0};
    engine::Color mid = e.colorAt(0.5f);
    EXPECT_FLOAT_EQ(mid.r, 0.5f);
    EXPECT_FLOAT_EQ(mid.b, 0.5f);
    // The two colour keys both have alpha 1, so this 0.5 comes from alphaOverLife alone.
    EXPECT_FLOAT_EQ(mid.a, 0.5f);

    e.sheetColumns = 2;
    e.sheetRows = 2;
    engine::Particle p;
    p.lifetime = 1;
    p.age = 0.6f;
    // Without a frame rate the four frames spread over the life: 0.6 × 4 = 2.4, which is frame 2.
    EXPECT_EQ(e.frameOf(p), 2) << "once over the life";
    e.frameRate = 10;
    // At 10 frames a second, age 0.6 is frame 6, and 6 modulo 4 is 2.
    EXPECT_EQ(e.frameOf(p), 2) << "6 frames in, wrapped";
    e.frameRate = 0;
    e.randomFrame = true;
    p.frame = 3;
    EXPECT_EQ(e.frameOf(p), 3) << "a random frame stays";
}

TEST_F(ParticleTest, SameSeedSameParticles) {
    auto run = [this](const char* name) {
        auto& e = emitter(name);
        e.seed = 42;
        e.shape = engine::ParticleShape::Sphere;
        e.rate = 40;
        e.sizeRandom = 0.5f;
        advance(0.5);
        std::vector<float> out;
        for (const engine::Particle& p : e.particles()) out.insert(out.end(), {p.position.x, p.position.z, p.size});
        return out;
    };
    std::vector<float> a = run("a");
    // This one starts 0.5 s later with the first emitter still running, so equal output means
    // neither world time nor a shared random sequence plays a part.
    std::vector<float> b = run("b");
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a, b);
}

TEST_F(ParticleTest, EveryFieldIsInTheRegistryAndBadBurstsAreRefused) {
    auto& reg = engine::PropertyRegistry::global();
    const engine::ClassInfo* cls = reg.findClass("ParticleEmitter");
    ASSERT_NE(cls, nullptr);
    auto& e = emitter();
    std::string error;
    const struct {
        const char* field;
        const char* text;
    } sets[] = {{"rate", "25"},           {"shape", "Cone"},        {"blend", "Additive"},
                {"space", "Local"},       {"gravity", "(0, -9, 0)"}, {"sizeOverLife", "[0.5, 1, 0]"},
                {"texture", "null"},      {"looping", "false"},     {"startColor", "(1, 0.5, 0, 1)"}};
    for (const auto& s : sets) EXPECT_TRUE(reg.setText(e, s.field, s.text, error)) << s.field << ": " << error;
    EXPECT_EQ(e.rate, 25);
    EXPECT_EQ(e.shape, engine::ParticleShape::Cone);
    EXPECT_EQ(e.blend, engine::ParticleBlend::Additive);
    EXPECT_EQ(e.sizeOverLife, (std::vector<float>{0.5f, 1, 0}));

    // Bursts are passed as a list of records, with the field names "time" and "count".
    engine::ValueList bursts{engine::Value(engine::ValueRecord{{"time", engine::Value(0.5)}, {"count", engine::Value(std::int64_t{7})}})};
    EXPECT_TRUE(reg.set(e, "bursts", engine::Value(bursts), error)) << error;
    ASSERT_EQ(e.bursts.size(), 1u);
    EXPECT_EQ(e.bursts[0], (engine::ParticleBurst{0.5f, 7}));
    engine::ValueList bad{engine::Value(engine::ValueRecord{{"time", engine::Value(-1.0)}, {"count", engine::Value(std::int64_t{7})}})};
    EXPECT_FALSE(reg.set(e, "bursts", engine::Value(bad), error));
    // The message must say which entry was refused by its place in the list.
    EXPECT_NE(error.find("[0]"), std::string::npos) << error;
    EXPECT_EQ(e.bursts.size(), 1u) << "a refused value changes nothing";

    // The inspector's view: every field the emitter has, by name.
    std::vector<std::pair<std::string, std::string>> dumped = reg.dump(e.gameObject());
    int fields = 0;
    for (const auto& [name, text] : dumped)
        if (name.rfind("ParticleEmitter.", 0) == 0) ++fields;
    // A lower bound: new fields may be added freely, but dropping registered ones below 43 fails.
    EXPECT_GE(fields, 43);
}

}  // namespace

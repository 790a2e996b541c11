// A busy city frame: the real main scene with its spawner's whole population
// (100 traffic cars on raycast wheels, 200 pedestrians with ragdoll rigs on
// their loops, 500 props), a mission under way (the hero and the level's
// enemies chasing it), 20 hazards (10 fire storms, 10 spikes) and 50 props
// whirling round the spikes. One frame of 1/60 s a benchmark iteration; the
// counters split the frame's time by the world's phases and subsystems
// (World::setPhaseProbe), in microseconds a frame. Beside it, the same city's
// physics step alone, ours and Bullet's bare on a copy of the same bodies.

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "content/scenes.h"
#include "engine/anim/animation_system.h"
#include "engine/audio/audio_system.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/statics.h"
#include "engine/core/world.h"
#include "engine/nav/navigation.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_world.h"
#include "game/fire_storm.h"
#include "game/m_game_manager.h"
#include "game/rotate_around.h"
#include "game/spikes.h"
#include "kits/traffic/city_spawner.h"
#include "kits/traffic/traffic_car.h"

namespace {

using engine::Vector3;
constexpr double kFrame = 1.0 / 60.0;

kits::traffic::CitySpawner* spawnerOf(engine::World& world) {
    for (const auto& o : world.objects())
        if (auto* s = o->getComponent<kits::traffic::CitySpawner>()) return s;
    return nullptr;
}

engine::GameObject& hazard(bool spikes, Vector3 at, int i) {
    engine::World::Batch batch(engine::World::current());
    auto& o = engine::GameObject::create((spikes ? "Spikes " : "FireStorm ") + std::to_string(i));
    o.transform().setPosition(at);
    auto& box = o.addComponent<engine::BoxCollider>();
    box.setSize({6, 3, 6});
    box.setIsTrigger(true);
    if (spikes) {
        auto& centre = engine::GameObject::create("Centre", &o.transform());
        centre.transform().setLocalPosition({0, -1.5f, 0});  // on the road
        o.addComponent<Spikes>().centerObject = &centre;
    } else {
        o.addComponent<FireStorm>();
    }
    return o;
}

/// `scale` times the city's content in the same streets: the pedestrians, the
/// props (each copy a few metres from the last) and the cars (on further nodes
/// of the waypoint graph, then the spots again a little behind).
void scaleContent(kits::traffic::CitySpawner& spawner, engine::World& world, int scale) {
    if (scale <= 1) return;
    spawner.pedestrianCount *= scale;
    const std::size_t props = spawner.propSpots.size();
    for (int copy = 1; copy < scale; ++copy)
        for (std::size_t i = 0; i < props; ++i) {
            spawner.propSpots.push_back(spawner.propSpots[i] + Vector3{2.5f * copy, 0, 2.5f * copy});
            if (i < spawner.propKinds.size()) spawner.propKinds.push_back(spawner.propKinds[i]);
            if (i < spawner.propYaws.size()) spawner.propYaws.push_back(spawner.propYaws[i]);
        }
    const std::size_t cars = spawner.carSpots.size();
    std::vector<engine::Ref<kits::traffic::Waypoint>> free;
    for (const auto& o : world.objects())
        if (auto* w = o->getComponent<kits::traffic::Waypoint>()) {
            bool used = false;
            for (const auto& spot : spawner.carSpots) used = used || spot.get() == w;
            if (!used && !w->next.empty()) free.emplace_back(w);
        }
    for (std::size_t i = 0; spawner.carSpots.size() < cars * static_cast<std::size_t>(scale); ++i)
        spawner.carSpots.push_back(i < free.size() ? free[i] : spawner.carSpots[i % cars]);
}

/// The city alive and a mission running; returns the number of frames the spawner took.
int buildBusyCity(engine::World& world, int scale = 1) {
    engine::Statics::resetAll();
    engine::Random::seed(11);
    world.scenes().setBuildList(content::buildList());
    world.scenes().loadSceneNow(1);
    int frames = 0;
    kits::traffic::CitySpawner* spawner = spawnerOf(world);
    if (spawner) scaleContent(*spawner, world, scale);
    do {
        world.frame(kFrame);
        ++frames;
    } while (spawner && !spawner->done() && frames < 600);
    if (M_GameManager* manager = M_GameManager::mee->get()) manager->startMission(0);
    // Hazards on the streets, where traffic passes through them.
    for (int i = 0; i < 20; ++i) {
        const float x = -100.0f + 50.0f * static_cast<float>(i % 5);
        const float z = -75.0f + 50.0f * static_cast<float>(i / 5);
        hazard(i % 2 == 1, {x + 2, 1.5f, z}, i);
    }
    // Fifty props caught in the whirl.
    int whirling = 0;
    for (const auto& o : world.objects()) {
        if (whirling == 50) break;
        if (o->tag() == "Props" && !o->getComponent<RotateAround>()) {
            o->addComponent<RotateAround>();
            ++whirling;
        }
    }
    return frames;
}

/// Two seconds of play, then on until a navigation mesh still building on its
/// worker is in: on one pinned core the worker would run inside the timed frames.
void warmUp(engine::World& world) {
    for (int i = 0; i < 120; ++i) world.frame(kFrame);
    auto& navigation = world.subsystem<engine::Navigation>();
    for (int i = 0; i < 600 && !navigation.ready(); ++i) world.frame(kFrame);
}

const char* subsystemName(const engine::Subsystem* s) {
    if (dynamic_cast<const engine::PhysicsWorld*>(s)) return "physics";
    if (dynamic_cast<const engine::AnimationSystem*>(s)) return "animation";
    if (dynamic_cast<const engine::Navigation*>(s)) return "navigation";
    if (dynamic_cast<const engine::AudioSystem*>(s)) return "audio";
    return "other";
}

/// Adds each phase's wall time (the bench's clock, never the engine's) to its bucket.
class PhaseTimer {
public:
    explicit PhaseTimer(engine::World& world) {
        world.setPhaseProbe([this](engine::FramePhase phase, const engine::Subsystem* s) { mark(phase, s); });
    }
    void report(benchmark::State& state, long long frames) {
        for (const auto& [name, ns] : m_total) state.counters[name] = static_cast<double>(ns) / 1000.0 / static_cast<double>(frames);
    }

private:
    using Clock = std::chrono::steady_clock;
    void mark(engine::FramePhase phase, const engine::Subsystem* s) {
        const auto now = Clock::now();
        if (!m_bucket.empty()) m_total[m_bucket] += std::chrono::duration_cast<std::chrono::nanoseconds>(now - m_since).count();
        m_since = now;
        switch (phase) {
        case engine::FramePhase::FixedUpdate: m_bucket = "fixed_behaviours"; break;
        case engine::FramePhase::FixedStep: m_bucket = std::string("step_") + subsystemName(s); break;
        case engine::FramePhase::Animate: m_bucket = std::string("anim_") + subsystemName(s); break;
        case engine::FramePhase::Start:
        case engine::FramePhase::Update:
        case engine::FramePhase::Timers:
        case engine::FramePhase::Routines: m_bucket = "update_timers"; break;
        case engine::FramePhase::LateUpdate: m_bucket = "late_gui"; break;
        case engine::FramePhase::EndOfFrame: m_bucket = "end"; break;
        case engine::FramePhase::Done: m_bucket.clear(); break;
        }
    }
    std::map<std::string, long long> m_total;
    std::string m_bucket;
    Clock::time_point m_since;
};

void BM_CityFrameWarm(benchmark::State& state) {
    auto world = std::make_unique<engine::World>();
    buildBusyCity(*world, static_cast<int>(state.range(0)));
    warmUp(*world);
    PhaseTimer timer(*world);
    auto& physics = world->subsystem<engine::PhysicsWorld>();
    const std::uint64_t passesBefore = physics.structurePassCount();
    const std::uint64_t staticBefore = physics.staticVersion();
    long long frames = 0;
    for (auto _ : state) {
        world->frame(kFrame);
        ++frames;
    }
    timer.report(state, frames);
    int moving = 0;
    for (const auto& o : world->objects())
        if (auto* car = o->getComponent<kits::traffic::CarMovement>()) moving += car->forwardSpeed() > 1;
    state.counters["cars_moving"] = moving;
    state.counters["simulated_objects"] = physics.simulatedObjectCount();
    state.counters["structure_passes"] =
        static_cast<double>(physics.structurePassCount() - passesBefore) / static_cast<double>(frames);
    // Static solids coming or going (each can make navigation build its mesh again).
    state.counters["static_changes"] = static_cast<double>(physics.staticVersion() - staticBefore);
    world->setPhaseProbe(nullptr);
    world.reset();
    engine::Statics::resetAll();
}
// Ten seconds of play, the same frames every run; the argument is the content's
// scale (cars, pedestrians and props x1, x2, x4).
BENCHMARK(BM_CityFrameWarm)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMicrosecond)->Iterations(600);

// The first frames of the busy city in a fresh world, before anything was warm:
// what a player pays as the mission starts.
void BM_CityFrameCold(benchmark::State& state) {
    constexpr int kFrames = 10;
    double worst = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto world = std::make_unique<engine::World>();
        buildBusyCity(*world);
        state.ResumeTiming();
        for (int i = 0; i < kFrames; ++i) {
            const auto t0 = std::chrono::steady_clock::now();
            world->frame(kFrame);
            worst = std::max(worst, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        }
        state.PauseTiming();
        world.reset();
        engine::Statics::resetAll();
        state.ResumeTiming();
    }
    state.counters["frames"] = kFrames;
    state.counters["worst_frame_ms"] = worst;
}
// Time per iteration is ten frames.
BENCHMARK(BM_CityFrameCold)->Unit(benchmark::kMillisecond)->Iterations(5);

/// A copy of a Bullet world in a bare btDiscreteDynamicsWorld: the same shapes
/// (shared, not copied), bodies, static objects and triggers with their flags,
/// velocities and sleep states, the same joints, the same pair filter and the
/// same broadphase settings.
/// Nothing of ours runs when it steps.
class BareBullet {
public:
    explicit BareBullet(btDiscreteDynamicsWorld& ours) {
        m_world.setGravity(ours.getGravity());
        m_world.setForceUpdateAllAabbs(ours.getForceUpdateAllAabbs());
        m_world.getSolverInfo() = ours.getSolverInfo();
        m_world.getPairCache()->setOverlapFilterCallback(ours.getPairCache()->getOverlapFilterCallback());
        if (auto* tree = dynamic_cast<btDbvtBroadphase*>(ours.getBroadphase())) {
            m_broadphase.m_dupdates = tree->m_dupdates;
            m_broadphase.m_fupdates = tree->m_fupdates;
            m_broadphase.m_prediction = tree->m_prediction;
            m_broadphase.m_deferedcollide = tree->m_deferedcollide;
        }
        std::unordered_map<const btCollisionObject*, btRigidBody*> copies;
        const btCollisionObjectArray& objects = ours.getCollisionObjectArray();
        for (int i = 0; i < objects.size(); ++i) {
            const btCollisionObject* from = objects[i];
            const btBroadphaseProxy* proxy = from->getBroadphaseHandle();
            std::unique_ptr<btCollisionObject> copy;
            if (const btRigidBody* body = btRigidBody::upcast(from)) {
                const btScalar mass = body->getInvMass() > 0 ? 1 / body->getInvMass() : 0;
                btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr,
                                                              const_cast<btCollisionShape*>(body->getCollisionShape()),
                                                              body->getLocalInertia());
                info.m_startWorldTransform = body->getWorldTransform();
                info.m_linearDamping = body->getLinearDamping();
                info.m_angularDamping = body->getAngularDamping();
                auto rigid = std::make_unique<btRigidBody>(info);
                rigid->setFlags(body->getFlags());
                rigid->setLinearFactor(body->getLinearFactor());
                rigid->setAngularFactor(body->getAngularFactor());
                rigid->setLinearVelocity(body->getLinearVelocity());
                rigid->setAngularVelocity(body->getAngularVelocity());
                rigid->setSleepingThresholds(body->getLinearSleepingThreshold(), body->getAngularSleepingThreshold());
                copies[from] = rigid.get();
                copy = std::move(rigid);
            } else {
                copy = std::make_unique<btCollisionObject>();
                copy->setCollisionShape(const_cast<btCollisionShape*>(from->getCollisionShape()));
                copy->setWorldTransform(from->getWorldTransform());
            }
            copy->setCollisionFlags(from->getCollisionFlags());
            copy->setFriction(from->getFriction());
            copy->setRestitution(from->getRestitution());
            copy->setRollingFriction(from->getRollingFriction());
            copy->setDeactivationTime(from->getDeactivationTime());
            // The filter reads these; they point at the same records as ours do.
            copy->setUserPointer(from->getUserPointer());
            copy->setUserIndex(from->getUserIndex());
            if (auto* rigid = btRigidBody::upcast(copy.get())) {
                m_world.addRigidBody(rigid, proxy->m_collisionFilterGroup, proxy->m_collisionFilterMask);
                rigid->setGravity(btRigidBody::upcast(from)->getGravity());
            } else {
                m_world.addCollisionObject(copy.get(), proxy->m_collisionFilterGroup, proxy->m_collisionFilterMask);
            }
            copy->forceActivationState(from->getActivationState());
            m_objects.push_back(std::move(copy));
        }
        for (int i = 0; i < ours.getNumConstraints(); ++i) {
            btTypedConstraint* from = ours.getConstraint(i);
            btRigidBody& a = *copies.at(&from->getRigidBodyA());
            btRigidBody& b = *copies.at(&from->getRigidBodyB());
            std::unique_ptr<btTypedConstraint> copy;
            if (from->getConstraintType() == CONETWIST_CONSTRAINT_TYPE) {
                auto* cone = static_cast<btConeTwistConstraint*>(from);
                auto c = std::make_unique<btConeTwistConstraint>(a, b, cone->getAFrame(), cone->getBFrame());
                c->setLimit(cone->getSwingSpan1(), cone->getSwingSpan2(), cone->getTwistSpan(),
                            cone->getLimitSoftness(), cone->getBiasFactor(), cone->getRelaxationFactor());
                for (int axis = 0; axis < 3; ++axis) c->setParam(BT_CONSTRAINT_ERP, cone->getParam(BT_CONSTRAINT_ERP, axis), axis);
                copy = std::move(c);
            } else if (from->getConstraintType() == HINGE_CONSTRAINT_TYPE) {
                auto* hinge = static_cast<btHingeConstraint*>(from);
                auto c = std::make_unique<btHingeConstraint>(a, b, hinge->getAFrame(), hinge->getBFrame());
                c->setLimit(hinge->getLowerLimit(), hinge->getUpperLimit(), hinge->getLimitSoftness(),
                            hinge->getLimitBiasFactor(), hinge->getLimitRelaxationFactor());
                copy = std::move(c);
            } else {
                ++m_jointsLeftOut;
                continue;
            }
            const bool apart = !from->getRigidBodyA().checkCollideWith(&from->getRigidBodyB());
            m_world.addConstraint(copy.get(), apart);
            m_constraints.push_back(std::move(copy));
        }
    }
    ~BareBullet() {
        for (auto& c : m_constraints) m_world.removeConstraint(c.get());
        for (auto& o : m_objects) m_world.removeCollisionObject(o.get());
    }
    void step(float seconds) { m_world.stepSimulation(seconds, 0, seconds); }
    int objectCount() const { return m_world.getNumCollisionObjects(); }
    int jointCount() const { return m_world.getNumConstraints(); }
    int jointsLeftOut() const { return m_jointsLeftOut; }

private:
    btDefaultCollisionConfiguration m_configuration;
    btCollisionDispatcher m_dispatcher{&m_configuration};
    btDbvtBroadphase m_broadphase;
    btSequentialImpulseConstraintSolver m_solver;
    btDiscreteDynamicsWorld m_world{&m_dispatcher, &m_broadphase, &m_solver, &m_configuration};
    std::vector<std::unique_ptr<btCollisionObject>> m_objects;
    std::vector<std::unique_ptr<btTypedConstraint>> m_constraints;
    int m_jointsLeftOut = 0;
};

// The busy city's physics step on its own, from the same moment of the same
// city: 0 is our step (placing, inputs, Bullet's step, write-back, contacts and
// events), 1 Bullet's bare step on a copy of the same bodies. No game code runs
// between steps in either, so both measure the step and nothing that feeds it.
void BM_CityPhysicsStep(benchmark::State& state) {
    const bool bare = state.range(0) == 1;
    auto world = std::make_unique<engine::World>();
    buildBusyCity(*world);
    warmUp(*world);
    auto& physics = world->subsystem<engine::PhysicsWorld>();
    const auto step = static_cast<float>(world->fixedDeltaTime());
    physics.fixedStep(step);  // what the last frame moved is placed before the copy
    std::unique_ptr<BareBullet> copy;
    if (bare) copy = std::make_unique<BareBullet>(physics.bulletWorld());
    for (auto _ : state) {
        if (copy)
            copy->step(step);
        else
            physics.fixedStep(step);
    }
    state.counters["simulated_objects"] = copy ? copy->objectCount() : physics.simulatedObjectCount();
    state.counters["joints"] = copy ? copy->jointCount() : physics.simulatedJointCount();
    if (copy) state.counters["joints_left_out"] = copy->jointsLeftOut();
    copy.reset();
    world.reset();
    engine::Statics::resetAll();
}
BENCHMARK(BM_CityPhysicsStep)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Iterations(50);

// The frames from the scene's build until the spawner has made everything: the
// cost of bringing the city to life, and its worst frame.
void BM_CitySpawnFrames(benchmark::State& state) {
    double worst = 0;
    int frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto world = std::make_unique<engine::World>();
        engine::Statics::resetAll();
        world->scenes().setBuildList(content::buildList());
        world->scenes().loadSceneNow(1);
        kits::traffic::CitySpawner* spawner = spawnerOf(*world);
        state.ResumeTiming();
        frames = 0;
        do {
            const auto t0 = std::chrono::steady_clock::now();
            world->frame(kFrame);
            const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            worst = std::max(worst, ms);
            ++frames;
        } while (spawner && !spawner->done() && frames < 600);
        state.PauseTiming();
        world.reset();
        engine::Statics::resetAll();
        state.ResumeTiming();
    }
    state.counters["frames"] = frames;
    state.counters["worst_frame_ms"] = worst;
}
BENCHMARK(BM_CitySpawnFrames)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

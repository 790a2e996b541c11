#include "kits/shooter/enemy_ai.h"

#include "engine/anim/animator.h"
#include "engine/anim/humanoid_rig.h"
#include "engine/physics/physics_world.h"
#include "engine/core/random.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/modal_page.h"
#include "kits/shooter/patrol_route.h"
#include "tests/kits/shooter/shooter_fixture.h"

namespace shooter_testing {
namespace {

using kits::shooter::EnemyAI;

class EnemyAITest : public ShooterTest {
protected:
    EnemyAITest() { floor(); }
    std::vector<engine::Rigidbody*> boneBodies(engine::GameObject& e) {
        std::vector<engine::Rigidbody*> out;
        std::vector<engine::Transform*> todo{&e.transform()};
        while (!todo.empty()) {
            auto* t = todo.back();
            todo.pop_back();
            for (auto* b : t->gameObject().getComponents<engine::Rigidbody>()) out.push_back(b);
            todo.insert(todo.end(), t->children().begin(), t->children().end());
        }
        return out;
    }
};

TEST_F(EnemyAITest, NoticesTheHeroOnlyWithinRangeAndInSight) {
    auto& h = hero({0, 0, 0});
    auto& nearBehindWall = enemy({0, 0, 8});
    wall({0, 0, 4}, {4, 3, 1});
    auto& inSight = enemy({10, 0, 0});
    auto& far = enemy({0, 0, -40});
    (void)h;
    run(0.5);
    EXPECT_FALSE(ai(nearBehindWall).alerted());
    EXPECT_TRUE(ai(inSight).alerted());
    EXPECT_EQ(ai(inSight).state(), EnemyAI::State::Attack);
    EXPECT_FALSE(ai(far).alerted());
    EXPECT_EQ(ai(far).state(), EnemyAI::State::Idle);
}

TEST_F(EnemyAITest, ChasesTheHeroAroundAWall) {
    auto& h = hero({0, 0, 0});
    auto& e = enemy({-12, 0, 0});
    ai(e).attackRange = 3;
    run(0.5);
    ASSERT_TRUE(ai(e).alerted());
    // The hero steps behind a wall; the enemy knows where it went.
    wall({0, 0, 4}, {12, 3, 1});
    h.transform().setPosition({0, 0, 8});
    run(0.5);
    EXPECT_FALSE(ai(e).heroInSight());
    EXPECT_EQ(ai(e).state(), EnemyAI::State::Chase);
    run(8);
    engine::Vector3 p = e.transform().position();
    EXPECT_GT(p.z, 5) << "it went round the wall, at " << p.x << " " << p.z;
    EXPECT_LT(engine::Vector3::distance(p, h.transform().position()), 3.5f);
    EXPECT_EQ(ai(e).state(), EnemyAI::State::Attack);
}

TEST_F(EnemyAITest, ShootingInRangeHurtsTheHeroWithTheHitChance) {
    engine::Random::seed(7);
    auto& h = hero({0, 0, 0});
    auto& e = enemy({0, 0, 8});
    ai(e).attackRate = 10;
    ai(e).hitChance = 0.5f;
    ai(e).attackDamage = 1;
    run(10);  // about 100 shots
    float lost = health(h).maxHealth - health(h).current();
    EXPECT_GT(lost, 30);
    EXPECT_LT(lost, 70);
    ai(e).hitChance = 0;
    float before = health(h).current();
    run(2);
    EXPECT_EQ(health(h).current(), before);
}

TEST_F(EnemyAITest, UnderAPageItHoldsFireAndAfterItLiftsWaitsAShotsInterval) {
    auto& h = hero({0, 0, 0});
    auto& e = enemy({0, 0, 8});
    ai(e).attackRate = 2;  // a shot every 0.5 s
    ai(e).hitChance = 1;
    ai(e).attackDamage = 1;
    auto& page = engine::GameObject::create("Loading");
    page.addComponent<engine::ModalPage>();
    run(3);
    ASSERT_EQ(ai(e).state(), kits::shooter::EnemyAI::State::Attack) << "it has the hero in its sights";
    EXPECT_EQ(health(h).current(), health(h).maxHealth) << "not a shot under the page";
    page.setActive(false);
    run(0.4);
    EXPECT_EQ(health(h).current(), health(h).maxHealth) << "the player gets a moment once it lifts";
    run(0.25);
    EXPECT_EQ(health(h).current(), health(h).maxHealth - 1) << "then it fires";
    run(1);
    EXPECT_EQ(health(h).current(), health(h).maxHealth - 3) << "at its rate";
}

TEST_F(EnemyAITest, TheDeathStepRunsOnceThoughDamageContinues) {
    hero({0, 0, -30});
    auto& e = enemy({0, 0, 0});
    auto& counter = e.addComponent<DefeatCounter>();
    ai(e).removeComponentsAfterDeath = false;
    step();
    auto* animator = e.getComponentInChildren<engine::Animator>();
    animator->setCullingMode(engine::Animator::CullingMode::CullCompletely);
    for (int i = 0; i < 10; ++i) health(e).takeDamage(25);
    ai(e).deathStep();
    EXPECT_EQ(counter.defeats, 1);
    EXPECT_EQ(EnemyAI::defeats, 1);
    EXPECT_TRUE(ai(e).deathStepDone());
    EXPECT_EQ(ai(e).state(), EnemyAI::State::Dead);
    EXPECT_TRUE(animator->GetBool("isDead"));
    EXPECT_EQ(animator->cullingMode(), engine::Animator::CullingMode::AlwaysAnimate);
    EXPECT_FALSE(e.getComponent<engine::CapsuleCollider>()->enabled()) << "the fallen stop no bullets";
}

TEST_F(EnemyAITest, AHazardDefeatLeavesIsDeadFalseAndLaterShotsCountNothing) {
    auto& e = enemy({0, 0, 0});
    auto& counter = e.addComponent<DefeatCounter>();
    step();
    ai(e).deathStep();
    EXPECT_FALSE(e.getComponentInChildren<engine::Animator>()->GetBool("isDead"));
    health(e).takeDamage(1000);
    EXPECT_EQ(counter.defeats, 1);
}

TEST_F(EnemyAITest, DeathModesDecideTheRagdollAndWhenTheAIGoes) {
    struct {
        EnemyAI::DeathMode mode;
        bool limpAtOnce, goneAtOnce;
    } const cases[] = {{EnemyAI::DeathMode::Ragdoll, true, true},
                       {EnemyAI::DeathMode::AnimationWithRagdoll, false, false},
                       {EnemyAI::DeathMode::Animation, false, false}};
    for (const auto& c : cases) {
        auto& e = enemy({0, 0, 0});
        ai(e).deathMode = c.mode;
        step();
        auto bodies = boneBodies(e);
        ASSERT_FALSE(bodies.empty());
        engine::Ref<EnemyAI> brain(&ai(e));
        health(e).takeDamage(1000);
        step();
        EXPECT_EQ(!bodies.front()->isKinematic(), c.limpAtOnce) << int(c.mode);
        EXPECT_EQ(!brain, c.goneAtOnce) << int(c.mode);
        EXPECT_EQ(e.getComponentInChildren<engine::Animator>()->GetBool("isDead"),
                  c.mode != EnemyAI::DeathMode::Ragdoll);
        run(2.1);
        EXPECT_FALSE(brain) << int(c.mode) << ": the AI is removed after the death animation";
        EXPECT_EQ(e.getComponent<engine::NavMeshAgent>(), nullptr);
        EXPECT_EQ(e.getComponent<engine::CapsuleCollider>(), nullptr);
        EXPECT_EQ(!bodies.front()->isKinematic(), c.mode != EnemyAI::DeathMode::Animation) << int(c.mode);
        EXPECT_NE(e.getComponent<kits::shooter::Health>(), nullptr) << "its health stays, dead";
        e.destroy();
        step();
    }
}

TEST_F(EnemyAITest, ARagdollDeathFallsAsOneConnectedBody) {
    using engine::HumanoidBone;
    using engine::HumanoidRig;
    for (auto mode : {EnemyAI::DeathMode::Ragdoll, EnemyAI::DeathMode::AnimationWithRagdoll}) {
        SCOPED_TRACE(int(mode));
        floor();
        auto& e = enemy({0, 0, 0});
        ai(e).deathMode = mode;
        step();
        auto& physics = world().subsystem<engine::PhysicsWorld>();
        EXPECT_EQ(physics.simulatedJointCount(), 0) << "animated bones: their joints stay out";
        health(e).takeDamage(1000);
        run(mode == EnemyAI::DeathMode::Ragdoll ? 3 : 2 + 3);
        EXPECT_EQ(physics.simulatedJointCount(), int(HumanoidRig::kBoneCount) - 1);
        for (std::size_t i = 1; i < HumanoidRig::kBoneCount; ++i) {
            const auto& bone = HumanoidRig::info(HumanoidBone(i));
            engine::Transform* self = e.transform().find(HumanoidRig::path(HumanoidBone(i)));
            engine::Transform* parent = e.transform().find(HumanoidRig::path(HumanoidBone(bone.parent)));
            ASSERT_TRUE(self && parent) << bone.name;
            ASSERT_FALSE(self->gameObject().getComponent<engine::Rigidbody>()->isKinematic()) << bone.name;
            float length = bone.restPosition.magnitude();
            EXPECT_LE(engine::Vector3::distance(self->position(), parent->position()), length + 0.02f) << bone.name;
        }
        engine::Transform* hips = e.transform().find("Hips");
        EXPECT_LT(hips->position().y, 0.5f) << "lying on the floor";
        EXPECT_GT(hips->position().y, 0.0f) << "on it, not through it";
        for (engine::GameObject* o : world().roots()) o->destroy();
        step();
    }
}

TEST_F(EnemyAITest, PatrolsItsPointsWhileNoHeroIsNoticed) {
    auto& e = enemy({0, 0, 0});
    ai(e).patrolPoints = {{6, 0, 0}, {6, 0, 6}};
    std::vector<int> reached;
    for (int i = 0; i < 60 * 20; ++i) {
        step();
        for (int k = 0; k < 2; ++k)
            if (engine::Vector3::distance(e.transform().position(), ai(e).patrolPoints[k]) < 0.7f &&
                (reached.empty() || reached.back() != k))
                reached.push_back(k);
    }
    EXPECT_EQ(ai(e).state(), EnemyAI::State::Patrol);
    ASSERT_GE(reached.size(), 3u) << "walks 6 m, 6 m, back 6 m … at 1.5 m/s";
    EXPECT_EQ((std::vector<int>(reached.begin(), reached.begin() + 3)), (std::vector<int>{0, 1, 0}));
}

// A route laid out on the ground as content lays one on a spawn point.
kits::shooter::PatrolRoute& route(engine::Vector3 at, float yaw, std::vector<engine::Vector3> points) {
    auto& o = engine::GameObject::create("Spawn");
    o.transform().setPosition(at);
    o.transform().setRotation(engine::Quaternion::euler({0, yaw, 0}));
    auto& r = o.addComponent<kits::shooter::PatrolRoute>();
    r.points = std::move(points);
    return r;
}

TEST_F(EnemyAITest, PlacedOnARouteItWalksItFacingWhereItWalksAndSetDownElsewhereItStands) {
    hero({-40, 0, -40});  // out of range: nothing wakes it
    // Five metres ahead of a spawn point turned to face +x: along x from 10 to 15.
    route({10, 0, 0}, 90, {{0, 0, 0}, {0, 0, 5}});
    auto& e = enemy({0, 0, 20});
    step();
    EXPECT_EQ(ai(e).state(), EnemyAI::State::Idle) << "no route where it first stood";
    e.transform().setPosition({10, 0, 0});  // as the mission places it: the position only
    bool reachedFar = false, backHome = false;
    int facingChecks = 0;
    engine::Vector3 last = e.transform().position();
    for (int i = 0; i < 60 * 20; ++i) {
        step();
        engine::Vector3 p = e.transform().position();
        ASSERT_TRUE(p.x > 9.3f && p.x < 15.7f && std::fabs(p.z) < 0.7f) << "off its route at " << p.x << " " << p.z;
        if (p.x > 14.2f) reachedFar = true;  // within a step of each end
        if (reachedFar && p.x < 10.8f) backHome = true;
        engine::Vector3 moved = p - last;
        moved.y = 0;
        if (moved.magnitude() > 0.015f) {  // walking, about 1.5 m/s
            ++facingChecks;
            EXPECT_GT(engine::Vector3::dot(e.transform().forward(), moved.normalized()), 0.8f) << "faces where it walks";
        }
        last = p;
    }
    EXPECT_EQ(ai(e).state(), EnemyAI::State::Patrol);
    EXPECT_TRUE(reachedFar && backHome) << "walked out and back";
    EXPECT_GT(facingChecks, 60 * 4);

    e.transform().setPosition({30, 0, 30});
    run(5);
    EXPECT_EQ(ai(e).state(), EnemyAI::State::Idle);
    EXPECT_LT(engine::Vector3::distance(e.transform().position(), {30, 0, 30}), 0.1f) << "not off to its old route";
}

TEST_F(EnemyAITest, WakesWhenTheHeroComesIntoViewWithItsSquadWhileFarSquadsSleep) {
    auto& h = hero({0, 0, -60});
    // Squad A: one in the open, one behind its own wall but near enough to hear the call.
    auto& sees = enemy({0, 0, 20});
    auto& called = enemy({5, 0, 23});
    wall({4.5f, 0, 21}, {2, 3, 0.5f});
    // Squad B, deeper in the city.
    auto& farA = enemy({0, 0, 42});
    auto& farB = enemy({4, 0, 44});
    run(2);
    for (auto* e : {&sees, &called, &farA, &farB}) EXPECT_FALSE(ai(*e).alerted()) << "nobody wakes at the start";

    h.transform().setPosition({0, 0, 0});
    run(0.5);
    EXPECT_TRUE(ai(sees).alerted());
    EXPECT_TRUE(ai(called).alerted()) << "its squad mate called it";
    EXPECT_FALSE(ai(called).heroInSight());
    run(3);
    EXPECT_FALSE(ai(farA).alerted()) << "a far squad sleeps on";
    EXPECT_FALSE(ai(farB).alerted());
}

TEST_F(EnemyAITest, UnawareItSeesAheadNotBehindAndAShotThatHurtsWakesIt) {
    auto& h = hero({0, 0, 0});
    auto& back = enemy({0, 0, 12}, 0);   // faces +z, away from the hero
    auto& ahead = enemy({12, 0, 0}, 270);  // faces -x, toward him
    auto& close = enemy({-3, 0, 0}, 270);  // its back turned, but near enough to hear
    run(1);
    EXPECT_FALSE(ai(back).alerted());
    EXPECT_TRUE(ai(ahead).alerted());
    EXPECT_TRUE(ai(close).alerted());

    health(back).takeDamage(5, h.transform().position());
    run(0.1);
    EXPECT_TRUE(ai(back).alerted());
    run(1);
    EXPECT_TRUE(ai(back).heroInSight()) << "awake, it turns and sees all round";
}

}  // namespace
}  // namespace shooter_testing

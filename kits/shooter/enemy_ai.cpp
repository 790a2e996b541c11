/*
 * Runs one enemy soldier from patrol through alert, chase and attack to death. Each Update notices
 * whether the soldier was set down elsewhere, checks the hero and its own wounds, looks for the
 * hero at intervals, chooses a state, then acts on it through the navigation agent and the
 * animator. Enabled enemies share one list, through which the first to see the hero alerts those
 * nearby. Death arrives by a subscription to Health, runs once, stops further Updates from acting
 * and leads to an animation, a ragdoll or both.
 */
#include "kits/shooter/enemy_ai.h"

#include "engine/audio/sound.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/ui/modal_page.h"

#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "kits/shooter/health.h"
#include "kits/shooter/hero_motor.h"
#include "kits/shooter/listeners.h"
#include "kits/shooter/patrol_route.h"
#include "kits/shooter/shot_effects.h"

namespace kits::shooter {

namespace {
// A static inside the function is built on first use, so the list exists however early an enemy is
// enabled.
std::vector<EnemyAI*>& activeList() {
    static std::vector<EnemyAI*> list;
    return list;
}

// The chest of the hero: where enemies look and shoot.
constexpr float kHeroChest = 1.3f;
}  // namespace

// This is the live list itself: enabling or disabling an enemy while looping over it invalidates
// the loop.
const std::vector<EnemyAI*>& EnemyAI::active() { return activeList(); }

void EnemyAI::Awake() {
    m_health = gameObject().getComponent<Health>();
    if (m_health) {
        // The callback holds a handle rather than `this`, so a death reported after the enemy is
        // gone does nothing.
        engine::Ref<EnemyAI> self(this);
        m_deathSubscription = m_health->subscribeDeath([self] {
            if (EnemyAI* enemy = self.get()) enemy->deathStep();
        });
    }
}

void EnemyAI::OnEnable() { activeList().push_back(this); }

void EnemyAI::OnDisable() { std::erase(activeList(), this); }

// Tests from cheap to costly: distance, then the view cone, then a ray. An alerted enemy, or one
// within `hearingRange`, skips the cone and needs only a clear line.
bool EnemyAI::lookForHero(engine::Vector3 eye, engine::Vector3 chest) const {
    engine::Vector3 to = chest - eye;
    float distance = to.magnitude();
    if (distance > noticeRange) return false;
    if (!m_alerted && distance > hearingRange) {
        // Unaware, it sees what lies ahead of it, not behind.
        engine::Vector3 flat{to.x, 0, to.z}, ahead = transform().forward();
        ahead.y = 0;
        // The angle is measured to each side of straight ahead, so a `viewAngle` of 60 covers 120
        // degrees in all. Height is ignored, and a hero directly above or below passes, as there
        // is no direction to compare.
        if (flat.sqrMagnitude() > 1e-6f && ahead.sqrMagnitude() > 1e-6f &&
            engine::Vector3::dot(flat.normalized(), ahead.normalized()) < std::cos(viewAngle * 3.14159265f / 180))
            return false;
    }
    const engine::Transform& self = transform();
    for (const engine::RaycastHit& hit : engine::Physics::RaycastAll(eye, to, distance)) {
        // Its own colliders lie around the eye and would otherwise block every look; triggers are
        // not solid.
        if (hit.collider->transform().isChildOf(self) || hit.collider->isTrigger()) continue;
        // The first solid thing on the way decides: the hero itself, or cover.
        HeroMotor* hero = HeroMotor::instance->get();
        return hero && hit.collider->transform().isChildOf(hero->transform());
    }
    // Nothing solid up to the chest means a clear view, even if the ray met no collider of the
    // hero.
    return true;
}

engine::Vector3 EnemyAI::muzzle() {
    // The search result is kept, so the hierarchy is walked again only while no muzzle is known.
    if (!m_muzzle) {
        // The rifle's muzzle in the soldier's hand, else its eyes.
        std::vector<engine::Transform*> open{&transform()};
        // Walks the children with an explicit stack and stops at the first object named "Muzzle",
        // however deep it hangs.
        while (!open.empty() && !m_muzzle) {
            engine::Transform* t = open.back();
            open.pop_back();
            if (t->gameObject().name() == "Muzzle") m_muzzle = engine::Ref<engine::Transform>(t);
            for (engine::Transform* c : t->children()) open.push_back(c);
        }
        if (!m_muzzle) return transform().position() + engine::Vector3{0, eyeHeight, 0};
    }
    return m_muzzle->position();
}

void EnemyAI::shootAt(Health& hero) {
    // `attackRate` is in shots per second: 2 gives 0.5 s between shots. Zero or less would divide
    // badly, so the next shot is put off practically for good.
    m_nextShot = gameObject().world()->time() + (attackRate > 0 ? 1.0 / attackRate : 1e9);
    if (auto* animator = gameObject().getComponentInChildren<engine::Animator>()) animator->SetTrigger("shoot");
    engine::sound::at("rifle_shot", transform().position() + engine::Vector3{0, eyeHeight, 0}, 0.8f, 1, 100, name());
    // Chance alone decides the hit, not a ray; the line drawn below only illustrates the result.
    bool hits = engine::Random::value() < hitChance;
    engine::Vector3 from = transform().position();
    // Damage comes before the effects check, so an enemy without ShotEffects still hurts the hero.
    if (hits) hero.takeDamage(attackDamage, from);
    auto* effects = gameObject().getComponent<ShotEffects>();
    if (!effects) return;
    // Seen as a gunshot either way: a hit ends on the hero's chest, a miss flies past him
    // (to one side or over, in turn, so a player sees where it came from) into what lies behind.
    engine::Vector3 start = muzzle();
    engine::Vector3 chest = hero.transform().position() + engine::Vector3{0, kHeroChest, 0};
    if (hits) {
        effects->show(start, chest, (start - chest).normalized(), &hero.gameObject());
        return;
    }
    engine::Vector3 to = chest - start;
    // A horizontal direction at right angles to the line of fire, of length 1, so the miss offsets
    // are plain distances at the hero's range.
    engine::Vector3 side = engine::Vector3::cross(to, {0, 1, 0}).normalized();
    static constexpr float kMiss[4][2] = {{0.7f, 0.1f}, {-0.6f, 0.3f}, {0.3f, 0.7f}, {-0.8f, -0.2f}};
    // The first miss passes 0.7 to one side and 0.1 above the chest. The counter moves on only
    // with misses, so they go through the four offsets in turn.
    const auto& miss = kMiss[m_shots++ % 4];
    engine::Vector3 dir = (to + side * miss[0] + engine::Vector3{0, miss[1], 0}).normalized();
    constexpr float kReach = 60;
    // When the ray meets nothing, the shot ends 60 away with no object hit.
    engine::Vector3 end = start + dir * kReach;
    engine::Vector3 normal;
    const engine::GameObject* met = nullptr;
    for (const engine::RaycastHit& hit : engine::Physics::RaycastAll(start, dir, kReach)) {
        if (hit.collider->transform().isChildOf(transform()) || hit.collider->isTrigger()) continue;
        end = hit.point;
        normal = hit.normal;
        met = &hit.collider->gameObject();
        break;
    }
    effects->show(start, end, normal, met);
}

// Does nothing when already alerted, so the sound plays once per alert. It does not pass the alert
// on; callSquad does that.
void EnemyAI::alert() {
    if (m_deathStepDone || m_alerted) return;
    m_alerted = true;
    engine::sound::at("enemy_alert", transform().position() + engine::Vector3{0, eyeHeight, 0}, 1, 1, 50, name());
}

// Reaches only enemies within `alertRadius` of this one. They do not call others in turn, so an
// alert does not run through a whole chain of soldiers.
void EnemyAI::callSquad() {
    const engine::Vector3 here = transform().position();
    for (EnemyAI* other : activeList())
        if (other != this && engine::Vector3::distance(other->transform().position(), here) <= alertRadius)
            other->alert();
}

// Runs on the first Update and again after each jump in position. The first time, points already
// set are kept when no route lies here; later they are dropped.
void EnemyAI::placed(engine::Vector3 position) {
    const bool first = !m_placed;
    m_placed = true;
    // A soldier set down somewhere else walks what is laid out there, or stands:
    // the old route lies where it was.
    if (const PatrolRoute* route = PatrolRoute::at(position))
        patrolPoints = route->worldPoints();
    else if (!first)
        patrolPoints.clear();
    // Indices and waits belong to the old route, so the walk starts afresh; -1 means not waiting.
    m_patrolIndex = 0;
    m_waitUntil = -1;
    // After a jump the agent must be told the new position, or it would go on from the old one.
    if (!first)
        if (auto* agent = gameObject().getComponent<engine::NavMeshAgent>()) agent->warp(position);
}

// Needs at least one point, since the index is taken modulo their number; Update enters the Patrol
// state only when there is one.
void EnemyAI::patrol(engine::NavMeshAgent& agent, engine::Vector3 position, double now, float deltaTime) {
    const std::size_t n = patrolPoints.size();
    engine::Vector3 goal = patrolPoints[m_patrolIndex % n];
    // Height is left out, so a point drawn above or below the ground can still be reached.
    const bool there = engine::Vector3::distance({position.x, 0, position.z}, {goal.x, 0, goal.z}) < 0.6f;
    // A single point is a guard post: it stands there with no next leg to turn to.
    if (there && n == 1) {
        agent.setIsStopped(true);
        return;
    }
    if (there) {
        // The first frame at the point starts the pause; later frames find the time already set
        // and only compare.
        if (m_waitUntil < 0) m_waitUntil = now + patrolPause;
        if (now < m_waitUntil) {
            // A look along the next leg before walking it.
            agent.setIsStopped(true);
            engine::Vector3 ahead = patrolPoints[(m_patrolIndex + 1) % n] - position;
            ahead.y = 0;
            if (ahead.sqrMagnitude() > 1e-4f) {
                engine::Quaternion want = engine::Quaternion::lookRotation(ahead.normalized());
                // The share turned grows with the frame time and is capped at 1, so a long frame
                // does not overshoot.
                transform().setRotation(
                    engine::Quaternion::slerp(transform().rotation(), want, std::min(1.0f, 5 * deltaTime)));
            }
            return;
        }
        // Cleared so that the next point starts its own pause.
        m_waitUntil = -1;
        // The index only grows and the modulo wraps it: with three points, 2 becomes 3, which is
        // point 0 again.
        goal = patrolPoints[++m_patrolIndex % n];
    }
    agent.setSpeed(patrolSpeed);
    agent.setIsStopped(false);
    agent.setDestination(goal);
}

void EnemyAI::Update() {
    if (m_deathStepDone) return;
    engine::World* world = gameObject().world();
    double now = world->time();
    auto* agent = gameObject().getComponent<engine::NavMeshAgent>();
    HeroMotor* motor = HeroMotor::instance->get();
    Health* heroHealth = motor ? motor->gameObject().getComponent<Health>() : nullptr;
    engine::Vector3 position = transform().position();
    // It walks at most a frame's step at its fastest; anything further is someone setting it down.
    const float reach = 1 + 2 * std::max(chaseSpeed, patrolSpeed) * world->deltaTime();
    // At a top speed of 5 and a frame of 0.02 s the limit is 1.2; a longer move counts as being
    // set down. Squares are compared to spare a root.
    if (!m_placed || (position - m_lastPosition).sqrMagnitude() > reach * reach) placed(position);
    m_lastPosition = position;

    // With no living, active hero it forgets the alert and goes back to its rounds. Chase and
    // Attack are chosen only in the other branch, which is why the switch can use `motor` and
    // `heroHealth` unchecked.
    if (!motor || !heroHealth || heroHealth->isDead() || !motor->gameObject().activeInHierarchy()) {
        m_alerted = m_inSight = false;
        m_state = patrolPoints.empty() ? State::Idle : State::Patrol;
    } else {
        // A shot that hurts gives the shooter away.
        if (m_health && m_health->lastDamageTime() > m_lastHurt) {
            // Remembering the time makes each wound count once, not on every later frame.
            m_lastHurt = m_health->lastDamageTime();
            alert();
        }
        engine::Vector3 chest = motor->transform().position() + engine::Vector3{0, kHeroChest, 0};
        // Between looks the last answer stands, so the rays are cast at `sightInterval` and not
        // every frame.
        if (now >= m_nextLook) {
            m_nextLook = now + sightInterval;
            m_inSight = lookForHero(position + engine::Vector3{0, eyeHeight, 0}, chest);
            // Only the look that first alerts it calls the squad; one already alerted by a wound
            // or a neighbour does not.
            if (m_inSight && !m_alerted) {
                alert();
                callSquad();
            }
        }
        if (m_alerted) {
            float distance = engine::Vector3::distance(position, motor->transform().position());
            // An alerted enemy that loses sight goes on chasing the hero's present position, and
            // attacks only with both sight and range.
            m_state = m_inSight && distance <= attackRange ? State::Attack : State::Chase;
        } else {
            m_state = patrolPoints.empty() ? State::Idle : State::Patrol;
        }
    }

    // Stays 0 in states that stand still, so the animator below is told to stop walking.
    float speed = 0;
    switch (m_state) {
        case State::Idle:
            if (agent) agent->setIsStopped(true);
            break;
        case State::Patrol:
            if (agent) {
                patrol(*agent, position, now, world->deltaTime());
                // A soldier pausing at a point reports 0 even if the agent still has some velocity
                // left.
                speed = agent->isStopped() ? 0 : agent->velocity().magnitude();
            }
            break;
        case State::Chase:
            if (agent) {
                agent->setSpeed(chaseSpeed);
                agent->setIsStopped(false);
                agent->setDestination(motor->transform().position());
                speed = agent->velocity().magnitude();
            }
            break;
        case State::Attack: {
            if (agent) agent->setIsStopped(true);
            engine::Vector3 to = motor->transform().position() - position;
            to.y = 0;
            // Turns at once and before firing. The check skips a hero straight above or below, who
            // gives no direction to face.
            if (to.sqrMagnitude() > 1e-6f) transform().setRotation(engine::Quaternion::lookRotation(to.normalized()));
            // A page over the mission (the loading overlay, the game-over page) is no time to be shot,
            // and once it lifts the player gets a shot's interval to see who aims at him.
            if (engine::ModalPage::modalOpen())
                m_nextShot = std::max(m_nextShot, now + (attackRate > 0 ? 1.0 / attackRate : 1e9));
            else if (now >= m_nextShot)
                shootAt(*heroHealth);
            break;
        }
        case State::Dead: break;
    }
    if (auto* animator = gameObject().getComponentInChildren<engine::Animator>()) animator->SetFloat("speed", speed);
}

// Can be reached through the Health subscription or as a named operation; the flag lets only the
// first call through.
void EnemyAI::deathStep() {
    if (m_deathStepDone) return;
    m_deathStepDone = true;
    m_state = State::Dead;
    engine::sound::at("enemy_death", transform().position() + engine::Vector3{0, 1.4f, 0}, 1, 1, 45, name());
    defeats = defeats + 1;
    auto* animator = gameObject().getComponentInChildren<engine::Animator>(true);
    if (animator) {
        // Keeps the death animation running while the body is off screen.
        animator->setCullingMode(engine::Animator::CullingMode::AlwaysAnimate);
        if (deathMode != DeathMode::Ragdoll) animator->SetBool("isDead", m_health && m_health->isDead());
    }
    // Listeners are gathered as handles first, because one of them may remove components and upset
    // a loop over the list.
    std::vector<engine::Ref<engine::Behaviour>> listeners;
    for (const auto& c : gameObject().components())
        if (auto* b = dynamic_cast<engine::Behaviour*>(c.get()); b && dynamic_cast<DefeatListener*>(b) && b->isLive())
            listeners.emplace_back(b);
    // Checked again just before the call, since an earlier listener may have destroyed this one.
    for (auto& ref : listeners)
        if (engine::Behaviour* b = ref.get()) dynamic_cast<DefeatListener*>(b)->onDefeated(*this);
    afterDeath();
}

// Stops the body from walking and blocking, then picks the ending. A ragdoll goes limp now; the
// other modes wait `deathAnimationSeconds` before their next step, and a plain animation without
// removal simply stays in its last pose.
void EnemyAI::afterDeath() {
    if (auto* agent = gameObject().getComponent<engine::NavMeshAgent>()) {
        agent->setIsStopped(true);
        agent->resetPath();
    }
    // The fallen neither block the way nor stop bullets meant for the living.
    if (auto* capsule = gameObject().getComponent<engine::CapsuleCollider>()) capsule->setEnabled(false);
    switch (deathMode) {
        case DeathMode::Ragdoll:
            goLimp();
            if (removeComponentsAfterDeath) removeComponents();
            break;
        // The delayed steps are given by name, so these strings must match the entries in
        // operations().
        case DeathMode::AnimationWithRagdoll: invoke("endDeathAnimation", deathAnimationSeconds); break;
        case DeathMode::Animation:
            if (removeComponentsAfterDeath) invoke("removeComponents", deathAnimationSeconds);
            break;
    }
}

void EnemyAI::endDeathAnimation() {
    goLimp();
    if (removeComponentsAfterDeath) removeComponents();
}

// Collects rigidbodies from the children down, leaving out one on the enemy's own object, and
// frees them together after the walk.
void EnemyAI::goLimp() {
    // Bones keep kinematic bodies while animated; the ragdoll hands them to physics.
    std::vector<engine::Rigidbody*> bodies;
    std::vector<engine::Transform*> pending(transform().children().begin(), transform().children().end());
    while (!pending.empty()) {
        engine::Transform* t = pending.back();
        pending.pop_back();
        for (auto* body : t->gameObject().getComponents<engine::Rigidbody>()) bodies.push_back(body);
        pending.insert(pending.end(), t->children().begin(), t->children().end());
    }
    for (auto* body : bodies) body->setIsKinematic(false);
    // The capsule would push against the loose bones inside it, and a running animator would
    // overwrite their poses.
    if (auto* capsule = gameObject().getComponent<engine::CapsuleCollider>()) capsule->setEnabled(false);
    if (auto* animator = gameObject().getComponentInChildren<engine::Animator>(true)) animator->setEnabled(false);
}

// Destroys itself last, after the agent and the capsule have been looked up through it.
void EnemyAI::removeComponents() {
    if (auto* agent = gameObject().getComponent<engine::NavMeshAgent>()) agent->destroy();
    if (auto* capsule = gameObject().getComponent<engine::CapsuleCollider>()) capsule->destroy();
    destroy();
}

// The table is static because the returned span only points at it and must outlive the call.
std::span<const engine::Operation> EnemyAI::operations() const {
    static const engine::Operation ops[] = {
        engine::op<&EnemyAI::deathStep>("deathStep"),
        engine::op<&EnemyAI::removeComponents>("removeComponents"),
        engine::op<&EnemyAI::endDeathAnimation>("endDeathAnimation"),
    };
    return ops;
}

}  // namespace kits::shooter

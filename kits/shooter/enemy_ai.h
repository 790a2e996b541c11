#pragma once
// An enemy soldier of the kit.
//
// Behaviour, once a frame in Update: it stands (Idle) or walks its patrol
// points (Patrol), facing where it walks and waiting `patrolPause` seconds at
// each, until it notices the hero: the hero comes within `noticeRange` with
// nothing solid between them (a ray from its eyes to the hero's chest, checked
// every `sightInterval` seconds), or a shot hurts it, or a soldier within
// `alertRadius` that saw the hero calls it. Until then it sees only ahead,
// within `viewAngle` degrees of where it faces, and senses the hero anywhere
// within `hearingRange`. From then on it knows where the
// hero is and chases it with its NavMeshAgent (Chase), around walls too, and within
// `attackRange` and in sight it stops, turns to the hero and shoots (Attack):
// `attackRate` shots per second, each hitting with probability `hitChance`
// (engine::Random) for `attackDamage`. A dead hero is left alone. While a page
// is over the mission (engine/ui/modal_page.h) it holds its fire, and its first
// shot after the page lifts comes a shot's interval later.
//
// Placed somewhere new (its first frame, or moved further than it walks in a
// frame, as a mission moves its soldiers to their spawn points and leaves
// their rotation), it takes the PatrolRoute laid out where it stands as its
// patrol points; a later placement where no route lies leaves it standing.
//
// Its death step runs at most once per enemy: the first run sets the
// once-flag, every later request does nothing. The kit runs it when the
// enemy's health reaches zero; the game's hazards run it directly. In order:
// the animator animates even off screen; in the death modes with an animation
// the animator bool "isDead" takes the dead state of the enemy's health (false
// for a defeat by a hazard); every DefeatListener on the enemy's object is
// told; then the kit's own further death handling: the enemy stops moving
// and its capsule collider is switched off;
// it goes limp (the rigid bodies of its bone colliders turn dynamic, its
// animator and its own capsule stop) at once for a ragdoll death, after the
// death animation (`deathAnimationSeconds`) for an animation with ragdoll;
// with `removeComponentsAfterDeath` the AI, its agent and its capsule
// collider are removed, at once for a ragdoll death, after the death
// animation otherwise. The DefeatListeners' timers belong on their own
// behaviours: this one may be gone by then.

#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/statics.h"

namespace engine {
class NavMeshAgent;
}

namespace kits::shooter {

class Health;

class EnemyAI : public engine::Behaviour {
public:
    enum class DeathMode { Animation, AnimationWithRagdoll, Ragdoll };
    enum class State { Idle, Patrol, Chase, Attack, Dead };

    DeathMode deathMode = DeathMode::Animation;
    /// After the death handling, the kit removes this behaviour (and the
    /// enemy's moving parts): at once for a ragdoll death, after the death
    /// animation otherwise.
    bool removeComponentsAfterDeath = true;
    /// Seconds the death animation plays before removal.
    float deathAnimationSeconds = 2.0f;

    float noticeRange = 25;
    float attackRange = 14;
    /// Shots per second while attacking.
    float attackRate = 1;
    /// Probability 0..1 that a shot hits.
    float hitChance = 0.35f;
    float attackDamage = 4;
    float patrolSpeed = 1.5f;
    float chaseSpeed = 3.5f;
    /// Height of the eyes (and the gun) above the enemy's origin.
    float eyeHeight = 1.5f;
    /// Seconds between two looks for the hero.
    float sightInterval = 0.2f;
    /// World points walked in turn while no hero is noticed; empty: stand.
    std::vector<engine::Vector3> patrolPoints;
    /// Seconds it stands at each patrol point, turning toward the next.
    float patrolPause = 2;
    /// Soldiers within this many metres wake when it sees the hero (its squad).
    float alertRadius = 8;
    /// Before it has noticed the hero: how far to either side of its facing it
    /// sees (degrees), and how near the hero must be to be noticed behind it.
    float viewAngle = 100;
    float hearingRange = 4;

    State state() const { return m_state; }
    /// Whether the enemy has noticed the hero.
    bool alerted() const { return m_alerted; }
    /// Whether the hero was in sight at the last look.
    bool heroInSight() const { return m_inSight; }
    /// Makes it notice the hero (a squad mate's call, a shot); a dead one stays dead.
    void alert();

    /// The once-flag: true from the first run of the death step on.
    bool deathStepDone() const { return m_deathStepDone; }
    /// The death step (see the top of this file). Safe to call any number of times.
    void deathStep();
    /// Removes the AI, its agent and its capsule (the end of the death handling).
    void removeComponents();
    /// The end of the death animation with ragdoll: limp, then the removal.
    void endDeathAnimation();

    /// Enemies whose AI is live, in the order they went live.
    static const std::vector<EnemyAI*>& active();
    /// Death steps run since the process started (statics reset it); the
    /// display counts kills from it.
    static inline engine::Static<int> defeats{0};

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    std::span<const engine::Operation> operations() const override;

protected:
    /// The kit's further death handling, after the listeners.
    virtual void afterDeath();

private:
    engine::Vector3 muzzle();
    void goLimp();
    bool lookForHero(engine::Vector3 eye, engine::Vector3 chest) const;
    void shootAt(Health& hero);
    void placed(engine::Vector3 position);
    void patrol(engine::NavMeshAgent& agent, engine::Vector3 position, double now, float deltaTime);
    void callSquad();

    Health* m_health = nullptr;
    int m_deathSubscription = 0;
    bool m_deathStepDone = false;
    State m_state = State::Idle;
    bool m_alerted = false;
    bool m_inSight = false;
    double m_nextLook = 0;
    double m_nextShot = 0;
    engine::Ref<engine::Transform> m_muzzle;  // found on the first shot
    int m_shots = 0;
    std::size_t m_patrolIndex = 0;
    double m_waitUntil = -1;  // standing at a patrol point until then; -1 while walking
    bool m_placed = false;
    engine::Vector3 m_lastPosition;
    double m_lastHurt = -1;
};

}  // namespace kits::shooter

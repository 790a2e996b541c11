/*
 * Plays the hero by writing virtual axes, buttons and an aim point under one source name, never by
 * moving the hero directly. Each Update refreshes the clock, picks a target, decides whether to
 * take cover, then steers, aims and sets the trigger and reload buttons for one of three cases:
 * cover, fight or approach. The steering helpers share the planned path and the progress timers,
 * and all timing compares against the time stored at the start of Update. Because virtual values
 * hold until set again, every way out of play must go through stopDriving, or the hero would keep
 * walking and firing.
 */
#include "kits/shooter/autoplay_bot.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/world.h"
#include "engine/nav/navigation.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "kits/input/axes.h"
#include "kits/shooter/enemy_ai.h"
#include "kits/shooter/health.h"
#include "kits/shooter/hero_motor.h"
#include "kits/shooter/power_button.h"
#include "kits/shooter/weapon.h"
#include "kits/shooter/weapon_holder.h"

namespace kits::shooter {

namespace {
// Every virtual value is set and cleared under this one name, so clearSource drops all the bot's
// input and leaves other sources alone.
constexpr std::string_view kSource = "autoplay";
constexpr float kChest = 1.3f;

using kits::input::Axes;
using kits::input::Buttons;
using kits::input::Pointer;

engine::Vector3 flat(engine::Vector3 v) { return {v.x, 0, v.z}; }

// An enemy without Health counts as living until its death step has run.
bool alive(const EnemyAI& enemy) {
    if (enemy.deathStepDone()) return false;
    auto* health = enemy.gameObject().getComponent<Health>();
    return !health || !health->isDead();
}

// The first solid collider a ray from `from` to `to` meets, skipping `self`'s own.
engine::Collider* firstSolid(engine::Vector3 from, engine::Vector3 to, const engine::Transform& self) {
    // The direction is not normalized, so the length is passed separately to end the ray at `to`.
    // The first hit that passes the filter wins, which relies on RaycastAll listing the nearest
    // hits first.
    for (const engine::RaycastHit& hit : engine::Physics::RaycastAll(from, to - from, (to - from).magnitude())) {
        if (hit.collider->isTrigger() || hit.collider->transform().isChildOf(self)) continue;
        return hit.collider;
    }
    return nullptr;
}
}  // namespace

// Turning it off removes no bot: the next Update sees the flag down and releases the input. With
// no current hero only the flag changes.
void AutoplayBot::setAutoplay(bool on) {
    autoplay = on;
    if (on)
        if (HeroMotor* hero = HeroMotor::instance->get()) engage(hero->gameObject());
}

// An existing bot is switched back on rather than doubled, since two would write to the same
// source.
AutoplayBot& AutoplayBot::engage(engine::GameObject& hero) {
    auto* bot = hero.getComponent<AutoplayBot>();
    if (!bot) bot = &hero.addComponent<AutoplayBot>();
    bot->setEnabled(true);
    return *bot;
}

// The flag makes the release happen once per spell of driving, so an idle bot does not clear the
// source every frame.
void AutoplayBot::stopDriving() {
    if (!m_driving) return;
    m_driving = false;
    Axes::clearSource(kSource);
}

void AutoplayBot::OnDisable() { stopDriving(); }

// A ray that meets nothing solid also counts as sight, so an enemy without a collider can still be
// seen. Without a weapon holder the ray starts 1.4 above the hero's position.
bool AutoplayBot::sees(const EnemyAI& enemy) const {
    auto* holder = gameObject().getComponent<WeaponHolder>();
    engine::Vector3 from = holder ? holder->muzzle() : transform().position() + engine::Vector3{0, 1.4f, 0};
    engine::Vector3 chest = enemy.transform().position() + engine::Vector3{0, kChest, 0};
    engine::Collider* hit = firstSolid(from, chest, transform());
    return !hit || hit->transform().isChildOf(enemy.transform());
}

// Tries each static box nearby and places a spot behind it as seen from the threat. The nearest
// spot that its own box really hides wins; failing that, the nearest spot of all; with no usable
// box, nullopt.
std::optional<engine::Vector3> AutoplayBot::findCover(engine::Vector3 threat) const {
    engine::Vector3 here = transform().position();
    std::optional<engine::Vector3> best, fallback;
    float bestDistance = std::numeric_limits<float>::max(), fallbackDistance = bestDistance;
    for (engine::Collider* c : engine::Physics::OverlapSphere(here, coverSearchRadius)) {
        auto* box = dynamic_cast<engine::BoxCollider*>(c);
        if (!box || box->isTrigger() || box->attachedRigidbody()) continue;
        engine::Vector3 centre = box->transform().transformPoint(box->center());
        engine::Vector3 half = engine::Vector3::scale(box->size(), box->transform().lossyScale()) * 0.5f;
        // A mirrored object has a negative scale, and a negative half size would break the height,
        // footprint and reach tests below.
        half = {std::fabs(half.x), std::fabs(half.y), std::fabs(half.z)};
        // Floors and kerbs hide nobody.
        if (centre.y + half.y < here.y + 1.2f) continue;
        // Skips a box whose footprint the hero is within, such as a roof overhead. The footprint
        // is taken along the world axes, so the box's rotation is ignored.
        if (std::fabs(here.x - centre.x) < half.x && std::fabs(here.z - centre.z) < half.z) continue;
        engine::Vector3 away = flat(centre - threat).normalized();
        // A threat exactly at the box's centre, seen from above, gives no direction to hide in.
        if (away == engine::Vector3{}) continue;
        // The larger half size clears the box from either side, plus 1 for the hero's body. With
        // the threat at x 0, the centre at x 10 and halves of 1 and 2, reach is 3 and the spot
        // lies at x 13.
        float reach = std::max(half.x, half.z) + 1.0f;
        engine::Vector3 spot{centre.x + away.x * reach, here.y, centre.z + away.z * reach};
        float d = engine::Vector3::distance(here, spot);
        engine::Collider* blocker = firstSolid(threat + engine::Vector3{0, 1.5f, 0},
                                               spot + engine::Vector3{0, kChest, 0}, transform());
        // The first solid on the line must be this very box; a spot hidden by something else can
        // only become the fallback.
        if (blocker == box && d < bestDistance) best = spot, bestDistance = d;
        if (d < fallbackDistance) fallback = spot, fallbackDistance = d;
    }
    return best ? best : fallback;
}

void AutoplayBot::steerTo(engine::Vector3 goal, bool run) {
    auto* motor = gameObject().getComponent<HeroMotor>();
    engine::World* world = gameObject().world();
    engine::Vector3 here = transform().position();
    // Plans again when there is no path, when the goal has moved more than 1 across the ground, or
    // when the plan is older than `repathInterval`.
    if (m_path.empty() || engine::Vector3::distance(flat(goal), flat(m_pathGoal)) > 1.0f || m_now >= m_nextPlan) {
        m_path = world->subsystem<engine::Navigation>().findPath(here, goal);
        m_pathGoal = goal;
        m_nextPlan = m_now + repathInterval;
        // Without a route it heads straight for the goal. This also keeps the path from being
        // empty, which the front() calls below depend on.
        if (m_path.empty()) m_path = {goal};
    }
    // Drops waypoints already reached but keeps the last one, so there is still something to steer
    // by.
    while (m_path.size() > 1 && engine::Vector3::distance(flat(m_path.front()), flat(here)) < 0.4f)
        m_path.erase(m_path.begin());
    engine::Vector3 to = flat(m_path.front() - here);
    // Wedged against something the path does not know (another character):
    // side-step for a moment, to alternate sides.
    if (engine::Vector3::distance(flat(here), flat(m_progressFrom)) > 0.5f || to.magnitude() <= 0.3f) {
        // Moving over 0.5 from the last mark, or being almost at the waypoint, counts as progress
        // and restarts the 1.5 s clock.
        m_progressFrom = here;
        m_progressSince = m_now;
    } else if (m_now - m_progressSince > 1.5 && m_sidestepUntil < m_now) {
        m_sidestepUntil = m_now + 0.6;
        m_sidestepLeft = !m_sidestepLeft;
        m_progressSince = m_now;
    }
    // Turns the heading a quarter round on the ground: heading (0, 0, 1) becomes (-1, 0, 0) to the
    // left or (1, 0, 0) to the right.
    if (m_sidestepUntil > m_now) {
        engine::Vector3 d = to.normalized();
        to = m_sidestepLeft ? engine::Vector3{-d.z, 0, d.x} : engine::Vector3{d.z, 0, -d.x};
    }
    float h = 0, v = 0;
    // Closer than 0.3 both axes stay 0, so the hero does not jitter about the goal.
    if (to.magnitude() > 0.3f && motor) {
        engine::Vector3 d = to.normalized();
        // The axes are relative to the motor's own directions, so the world heading is projected
        // onto them.
        h = engine::Vector3::dot(d, motor->moveRight());
        v = engine::Vector3::dot(d, motor->moveForward());
    }
    Axes::setVirtual(kSource, "Horizontal", h);
    Axes::setVirtual(kSource, "Vertical", v);
    Buttons::setVirtual(kSource, "Run", run && (h != 0 || v != 0));
}

void AutoplayBot::stand() {
    // Forgetting the path forces a fresh plan the next time it steers.
    m_path.clear();
    Axes::setVirtual(kSource, "Horizontal", 0);
    Axes::setVirtual(kSource, "Vertical", 0);
    Buttons::setVirtual(kSource, "Run", false);
}

// Starts at the power after the last one used and takes the first that is ready. With three powers
// and a turn of 2 it tries 2, 0, 1. An empty list skips the loop, so the modulo never divides by
// zero.
void AutoplayBot::usePower() {
    if (m_now < m_nextPower) return;
    const std::vector<PowerButton*>& powers = PowerButton::all();
    for (std::size_t k = 0; k < powers.size(); ++k) {
        std::size_t at = (m_powerTurn + k) % powers.size();
        if (!powers[at]->ready()) continue;
        m_nextPower = m_now + powerInterval;
        m_powerTurn = at + 1;
        // A tap on the display, as a player would.
        powers[at]->press();
        return;
    }
}

void AutoplayBot::Update() {
    auto* health = gameObject().getComponent<Health>();
    auto* holder = gameObject().getComponent<WeaponHolder>();
    // The hero is in play while its aiming point shows (a mission is running).
    auto* motor = gameObject().getComponent<HeroMotor>();
    // A motor without a marker counts as in play.
    engine::Transform* marker = motor ? motor->aimMarker.get() : nullptr;
    bool inPlay = !marker || marker->gameObject().activeInHierarchy();
    if (!autoplay || !inPlay || (health && health->isDead())) return stopDriving();
    m_driving = true;
    engine::World* world = gameObject().world();
    m_now = world->time();
    engine::Vector3 here = transform().position();

    // A target's death triggers a new look at once, without waiting for the interval.
    if (m_now >= m_nextLook || (m_target && !alive(*m_target.get()))) {
        m_nextLook = m_now + lookInterval;
        EnemyAI *visible = nullptr, *nearest = nullptr;
        float visibleDistance = std::numeric_limits<float>::max(), nearestDistance = visibleDistance;
        for (EnemyAI* enemy : EnemyAI::active()) {
            if (!alive(*enemy)) continue;
            float d = engine::Vector3::distance(here, enemy->transform().position());
            if (d < nearestDistance) nearest = enemy, nearestDistance = d;
            // The distance is tested first, so a ray is cast only for an enemy nearer than the
            // best one seen so far.
            if (d < visibleDistance && sees(*enemy)) visible = enemy, visibleDistance = d;
        }
        m_target = visible;
        m_nearest = nearest;
    }
    EnemyAI* target = m_target.get();
    EnemyAI* nearest = m_nearest.get();
    // The choice is kept between looks, so either enemy may have died since.
    if (target && !alive(*target)) target = nullptr;
    if (nearest && !alive(*nearest)) nearest = nullptr;

    Weapon* weapon = holder ? holder->current() : nullptr;
    bool reload = weapon && weapon->ammo == 0;

    if (health) {
        // The mark starts at -1, meaning unset, and rises with healing. From 100 a drop to 70
        // reaches the default 30 and sends the hero to cover; the mark becomes 70, so the next
        // time is at 40.
        if (m_healthAtCover < 0 || health->current() > m_healthAtCover) m_healthAtCover = health->current();
        EnemyAI* threat = target ? target : nearest;
        if (!inCover() && threat && m_healthAtCover - health->current() >= coverAfterDamage) {
            m_coverPoint = findCover(threat->transform().position());
            // The timer starts even when no cover was found; the hero then fights on below, and no
            // new search runs until it ends.
            m_coverUntil = m_now + coverSeconds;
            m_healthAtCover = health->current();
        }
    }

    bool fire = false;
    if (inCover() && m_coverPoint) {
        steerTo(*m_coverPoint, true);
        Pointer::setAimPoint(kSource, std::nullopt);
        reload = weapon && weapon->ammo < weapon->magazineSize;
    } else if (target) {
        engine::Vector3 chest = target->transform().position() + engine::Vector3{0, kChest, 0};
        float d = engine::Vector3::distance(here, target->transform().position());
        if (d > engageRange) steerTo(target->transform().position(), false);
        else stand();
        Pointer::setAimPoint(kSource, chest);
        fire = weapon && d <= weapon->range && weapon->ammo > 0;
        if (d <= powerRange) usePower();
    } else {
        Pointer::setAimPoint(kSource, std::nullopt);
        if (nearest) steerTo(nearest->transform().position(), false);
        else stand();
        // Nobody is in sight, so even a partly used magazine is refilled.
        reload = reload || (weapon && weapon->ammo < weapon->magazineSize);
    }
    // Written every frame in play, since a held button would otherwise outlast the case that
    // pressed it.
    Buttons::setVirtual(kSource, "Fire", fire);
    Buttons::setVirtual(kSource, "Reload", reload);
}

}  // namespace kits::shooter

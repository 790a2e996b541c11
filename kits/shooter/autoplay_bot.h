#pragma once
// The autoplay bot: plays the hero through the player's own input (the axes,
// the aim point and the buttons of kits/input/axes.h, source "autoplay"), so
// everything the hero does goes through the motor as if a person played.
//
// While `autoplay` is on and the hero lives, each frame it: picks the
// nearest living enemy in sight (rays from the muzzle, looked at again every
// `lookInterval` seconds); walks toward it along the navigation grid's path
// until within `engageRange`; aims at its chest and holds "Fire" while it is
// within the gun's range; presses "Reload" when the magazine is empty, or
// when not full and nobody is in sight. With no enemy in sight it walks
// toward the nearest living one. Hurt (`coverAfterDamage` health lost since
// it last took cover), it runs for `coverSeconds` to the far side of the
// nearest static box collider from the enemy that threatens it, where that
// enemy's line of sight is blocked, and reloads there. Held up for 1.5 s
// on its way, it side-steps for 0.6 s, to alternate sides. With an enemy
// in sight within `powerRange` it taps the next power of the display that is
// ready (PowerButton, in turn, so every power gets used), at most one every
// `powerInterval` seconds.

#include <optional>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/statics.h"
#include "kits/shooter/enemy_ai.h"

namespace kits::shooter {

class AutoplayBot : public engine::Behaviour {
public:
    /// Whether the bot plays (--autoplay, the script's `autoplay on|off`).
    static inline engine::Static<bool> autoplay{false};
    /// Turns autoplay on or off; on, the current hero gets a bot if it has none.
    static void setAutoplay(bool on);
    /// The bot on `hero`, added when it has none.
    static AutoplayBot& engage(engine::GameObject& hero);

    float engageRange = 12;
    float lookInterval = 0.2f;
    float coverAfterDamage = 30;
    float coverSeconds = 3;
    float coverSearchRadius = 18;
    /// Seconds between two path plans toward the same goal.
    float repathInterval = 0.5f;
    float powerRange = 30;
    float powerInterval = 1;

    /// The enemy it shoots at (nullptr when none is in sight).
    EnemyAI* target() const { return m_target.get(); }
    bool inCover() const { return m_coverUntil > m_now; }
    /// Where it is heading while in cover.
    std::optional<engine::Vector3> coverPoint() const { return m_coverPoint; }

    void Update() override;
    void OnDisable() override;

private:
    void stopDriving();
    void stand();
    void steerTo(engine::Vector3 goal, bool run);
    void usePower();
    bool sees(const EnemyAI& enemy) const;
    std::optional<engine::Vector3> findCover(engine::Vector3 threat) const;

    engine::Ref<EnemyAI> m_target;
    engine::Ref<EnemyAI> m_nearest;
    double m_now = 0;
    double m_nextLook = 0;
    double m_coverUntil = -1;
    float m_healthAtCover = -1;
    std::optional<engine::Vector3> m_coverPoint;
    std::vector<engine::Vector3> m_path;
    engine::Vector3 m_pathGoal;
    double m_nextPlan = 0;
    engine::Vector3 m_progressFrom;
    double m_progressSince = 0;
    double m_sidestepUntil = -1;
    bool m_sidestepLeft = false;
    bool m_driving = false;
    double m_nextPower = 0;
    std::size_t m_powerTurn = 0;
};

}  // namespace kits::shooter

#pragma once
// The game's part of every enemy: it registers with the mission manager when
// it starts and counts the enemy's defeat inside the kit's once-only death step.

#include "engine/core/behaviour.h"
#include "engine/core/statics.h"
#include "kits/shooter/listeners.h"

class EnemyController : public engine::Behaviour, public kits::shooter::DefeatListener {
public:
    /// The most recently created enemy controller.
    static inline engine::Static<engine::Ref<EnemyController>> mee{};

    /// The child carrying the enemy's mesh, whose material the hazards replace.
    engine::Ref<engine::GameObject> enemyMaterialObject;

    void Awake() override;
    /// Adds this enemy to the mission manager's registered count.
    void Start() override;
    /// Counts the defeat, shows the count on the game-over page and, at the
    /// last registered enemy, schedules the completion 2.5 s later on the
    /// mission manager (this enemy's own behaviours may be gone by then).
    void onDefeated(kits::shooter::EnemyAI& enemy) override;
};

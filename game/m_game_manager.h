#pragma once
// The mission manager of the main scene: starts a mission at its level's spawn
// points, runs the snow-storm and fast-walk sequences, and holds what the
// hazards and the defeat hook share (materials, enemy counters, the game-over
// page). One per loaded main scene; every load makes a new one.

#include <memory>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/core/behaviour.h"
#include "engine/core/statics.h"
#include "engine/core/template.h"
#include "engine/render/material.h"
#include "game/enemy_spawn_points.h"

class GameOver;

class M_GameManager : public engine::Behaviour {
public:
    /// The manager of the loaded main scene, set when it is created.
    static inline engine::Static<engine::Ref<M_GameManager>> mee{};

    std::shared_ptr<const engine::Template> snowStormEffect;
    std::shared_ptr<const engine::Material> IceMaterial;
    std::shared_ptr<const engine::Material> BlackholeMaterial;
    std::shared_ptr<const engine::Material> fireMaterial;
    /// Enemies registered in this scene (each adds 1 when it starts).
    int enemyBehaviourCount = 0;
    /// Enemies defeated in the current mission; 0 again whenever a manager is created.
    static inline engine::Static<int> enemiesCount{0};
    bool isGameOver = true;
    engine::Ref<GameOver> GameOverPage;
    /// One entry per level: where each enemy of `enemyRagdoll` starts.
    std::vector<EnemySpawnPoints> _EnemySpawnPoints;
    /// One hero spawn point per level.
    std::vector<engine::Ref<engine::GameObject>> PlayerSpawnPoints;
    std::shared_ptr<const engine::Template> effectRing;
    std::shared_ptr<const engine::AnimatorController> normalAnimator;
    std::shared_ptr<const engine::AnimatorController> powerANimator;
    engine::Ref<engine::GameObject> FullPlayer;
    /// The level being played; read from "LastLevelWas" whenever a manager is created.
    static inline engine::Static<int> CurrentSelectedLevel{0};
    std::vector<engine::Ref<engine::GameObject>> enemyRagdoll;
    engine::Ref<engine::GameObject> trainingPage;
    std::vector<engine::Ref<engine::Animator>> fastwalk;

    /// Starts level `a`: fade image, level, training page off, placement,
    /// equipment window and aiming point on, the overlay hidden 2 s later.
    void startMission(int a);
    /// Places the hero (a random one of the first ten points on a replay) and
    /// the level's enemies. A level outside the spawn tables is an error line.
    void SetStartMission();
    /// Hides the loading overlay, then every banner.
    void hideLoadingPage();
    /// The power sequence: casting controller now, ring at 0.5 s, storm at
    /// 0.6 s, normal controller at 3.6 s. Each call runs its own sequence.
    void SpecialEffect_snowStorm();
    void delayCallRingEffect();
    void delayCallPower();
    void AnimatorReset();
    /// Re-initialises the hero's motor: full health and stamina.
    void HealthIncrease();
    /// "isheat7" on every fast-walker now, "isheat3" 20 s later.
    void walkFast();
    void walkNormal();
    /// The completion step: opens the level-completed page.
    void delayFinish();

    /// Content names the mission's classes only by text; this keeps every one
    /// of them (and so its registration) in the program. Call once at start-up.
    static void linkSceneClasses();

    void Awake() override;
    /// The developer keys: L held completes, F held fails, every frame.
    void Update() override;
    std::span<const engine::Operation> operations() const override;

private:
    engine::Animator* heroAnimator() const;
    GameOver* page() const;
};

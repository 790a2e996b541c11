/*
 * Runs a mission from the chosen level to its end page. startMission stores the level in a static,
 * switches the screens and calls SetStartMission, which reads that static to place the hero and
 * the enemies. The timed sequences are chains of invoke calls by name, so the steps share state
 * through members and statics, not through arguments. Other classes reach the manager through mee,
 * which Awake sets. Scene references are tested before use, so a missing one is skipped or logged.
 */
#include "game/power_sound.h"
#include "game/sound_track.h"
#include "game/m_game_manager.h"

#include <string>
#include <typeinfo>

#include "engine/core/log.h"
#include "engine/core/property_registry.h"
#include "engine/core/random.h"
#include "engine/device/input.h"
#include "engine/store/settings_store.h"
#include "game/arrow_for_turnings.h"
#include "game/blast_particles.h"
#include "game/car_control.h"
#include "game/car_paint.h"
#include "game/city_crowd.h"
#include "game/dont_distroy.h"
#include "game/effect_controller.h"
#include "game/effect_fade.h"
#include "game/enemy_controller.h"
#include "game/fire_storm.h"
#include "game/flicker_light.h"
#include "game/force_on_start.h"
#include "game/game_object_by_button.h"
#include "game/green_blood_destroy.h"
#include "game/gun_selection.h"
#include "game/harricane.h"
#include "game/hero_powers.h"
#include "game/hero_death_hook.h"
#include "game/drive_seat.h"
#include "game/hit_collider.h"
#include "game/ice_bergs.h"
#include "game/minimap.h"
#include "game/player_controller.h"
#include "game/player_postion.h"
#include "game/rag_doll_and_character_kv.h"
#include "game/rotate_around.h"
#include "game/rotate_object.h"
#include "game/self_destroy.h"
#include "game/self_disable.h"
#include "game/spikes.h"
#include "kits/shooter/hero_motor.h"
#include "kits/traffic/car_controller.h"
#include "kits/traffic/car_movement.h"
#include "kits/traffic/city_spawner.h"
#include "kits/traffic/pedestrian_walker.h"
#include "kits/traffic/traffic_car.h"
#include "kits/traffic/waypoint.h"
#include "progression/daily_missions_kv.h"
#include "progression/game_enum.h"
#include "progression/game_over.h"
#include "progression/level_list_scroll.h"
#include "progression/loading_kv.h"
#include "progression/menu_page.h"
#include "progression/mission_strip.h"
#include "progression/rate_page.h"
#include "progression/rate_prompt.h"
#include "progression/settings_page.h"
#include "services/ad_controller.h"
#include "services/ad_view_scene.h"
#include "services/ad_place_holder_tzr.h"
#include "services/portraite_ad_placement_tzr.h"

namespace {

// Scene content is trusted, but a broken one must not bring the game down.
void placeAt(engine::GameObject* object, engine::Transform* point) {
    // Moves the position only, so the object keeps its own rotation; a null object or point leaves
    // everything where it is.
    if (object && point) object->transform().setPosition(point->position());
}

}  // namespace

std::span<const engine::Operation> M_GameManager::operations() const {
    // Each name handed to invoke in this file has a row here: hideLoadingPage,
    // delayCallRingEffect, delayCallPower, AnimatorReset and walkNormal. A renamed method needs
    // its row and its invoke calls changed together, since the compiler does not check the text.
    static const engine::Operation ops[] = {
        engine::op<&M_GameManager::startMission>("startMission"),
        engine::op<&M_GameManager::SetStartMission>("SetStartMission"),
        engine::op<&M_GameManager::hideLoadingPage>("hideLoadingPage"),
        engine::op<&M_GameManager::SpecialEffect_snowStorm>("SpecialEffect_snowStorm"),
        engine::op<&M_GameManager::delayCallRingEffect>("delayCallRingEffect"),
        engine::op<&M_GameManager::delayCallPower>("delayCallPower"),
        engine::op<&M_GameManager::AnimatorReset>("AnimatorReset"),
        engine::op<&M_GameManager::HealthIncrease>("HealthIncrease"),
        engine::op<&M_GameManager::walkFast>("walkFast"),
        engine::op<&M_GameManager::walkNormal>("walkNormal"),
        engine::op<&M_GameManager::delayFinish>("delayFinish"),
    };
    return ops;
}

void M_GameManager::linkSceneClasses() {
    // The classes live in a static library: naming each one's type pulls its
    // object file, and with it the registration, into the program.
    [[maybe_unused]] static const std::type_info* volatile kept = nullptr;
    // The pointer is volatile, so its writes count as observable and the loop cannot be optimised
    // away together with the type references. A class that only content names belongs in this
    // list, and it needs a virtual function defined in its own .cpp, as IceBergs has with its
    // destructor, so that its type information lives in the object file that registers it.
    for (const std::type_info* type :
         {&typeid(M_GameManager), &typeid(PlayerController), &typeid(GunSelection), &typeid(EnemyController),
          &typeid(HeroDeathHook), &typeid(HitCollider), &typeid(GreenBloodDestroy), &typeid(MenuPage),
          &typeid(MissionStrip), &typeid(GameOver), &typeid(DailyMissions_kv), &typeid(RatePage), &typeid(RatePrompt), &typeid(FireStorm),
          &typeid(IceBergs), &typeid(Spikes), &typeid(Harricane), &typeid(RotateAround), &typeid(BlastParticles),
          &typeid(EffectController), &typeid(kits::traffic::CarController), &typeid(SelfDestroy),
          &typeid(SelfDisable), &typeid(ForceOnStart), &typeid(GameObjectByButton), &typeid(RotateObject),
          &typeid(ArrowForTurnings), &typeid(minimap), &typeid(CarControl), &typeid(DriveSeat), &typeid(dontDistroy),
          &typeid(RagDollAndCharacter_kv), &typeid(PlayerPostion), &typeid(PortraiteAdPlacement_Tzr),
          &typeid(AdPlaceHolder_Tzr), &typeid(HeroPowers), &typeid(kits::traffic::CarMovement),
          &typeid(kits::traffic::TrafficCar), &typeid(kits::traffic::Waypoint),
          &typeid(kits::traffic::PedestrianWalker), &typeid(kits::traffic::CitySpawner), &typeid(CityCrowd),
          &typeid(LevelListScroll), &typeid(SettingsPage), &typeid(ApplyUserSettings), &typeid(EffectFade),
          &typeid(FlickerLight), &typeid(CarPaint)})
        kept = type;
}

void M_GameManager::Awake() {
    mee = this;
    // A static can outlive a scene, so both are set again for each new manager: the level from the
    // stored setting, or 0 if none is stored, and the defeat count from zero.
    CurrentSelectedLevel = engine::Settings::getInt("LastLevelWas", 0);
    enemiesCount = 0;
    if (!gameObject().getComponent<SoundTrack>()) gameObject().addComponent<SoundTrack>();
}

void M_GameManager::Update() {
    // Developer keys, on any device with a keyboard, whatever the mission's state.
    if (engine::Input::GetKey(engine::KeyCode::L))
        if (GameOver* over = page()) over->LevelCompleted();
    if (engine::Input::GetKey(engine::KeyCode::F))
        if (GameOver* over = page()) over->LevelFailed();
}

GameOver* M_GameManager::page() const {
    GameOver* over = GameOverPage.get();
    // The error is written here so that callers need not report it themselves, but they must still
    // test for null.
    if (!over) engine::Log::error("M_GameManager: the scene gives no game-over page");
    return over;
}

void M_GameManager::startMission(int a) {
    if (MenuPage* menu = MenuPage::mee->get()) engine::setActive(menu->fadeImage, true);
    // Must come before SetStartMission, which takes no argument and reads the level from this
    // static.
    CurrentSelectedLevel = a;
    if (SoundTrack* music = gameObject().getComponent<SoundTrack>()) music->missionStarted();
    engine::setActive(trainingPage, false);
    SetStartMission();
    if (GunSelection* guns = GunSelection::mee->get()) engine::setActive(guns->equipmentWindow, true);
    if (PlayerController* player = PlayerController::mee->get()) engine::setActive(player->shooterPoint, true);
    invoke("hideLoadingPage", 2);
    // The service controller's level feeds the video gate, the rating levels
    // and the level events; nothing else gives it the level being played.
    AdController::CurrentSelectedLevel = a;
    AdController::fireLStarted();
}

void M_GameManager::SetStartMission() {
    const int level = CurrentSelectedLevel;
    int spawn = level;
    // Only the key's presence matters, not its value. On a replay of level 3 the hero may get
    // point 7 while the enemies still use the points of level 3, because only spawn is redrawn.
    if (engine::Settings::hasKey(GameEnum::LevelKey("LP", level))) {
        engine::Log::info("extinig play-------------------");
        spawn = engine::Random::range(0, 10);
    } else {
        engine::Log::info("new level play-----------------" + std::to_string(level));
    }
    // A hero point out of range is logged but does not end the method, so the enemies are still
    // placed. An unset entry gives a null point, and placeAt then leaves the hero where he is.
    if (spawn >= 0 && spawn < static_cast<int>(PlayerSpawnPoints.size())) {
        engine::GameObject* point = PlayerSpawnPoints[spawn].get();
        placeAt(FullPlayer.get(), point ? &point->transform() : nullptr);
    } else {
        engine::Log::error("SetStartMission: no hero spawn point " + std::to_string(spawn) + " (the scene has " +
                           std::to_string(PlayerSpawnPoints.size()) + ")");
    }
    if (level < 0 || level >= static_cast<int>(_EnemySpawnPoints.size())) {
        engine::Log::error("SetStartMission: no enemy spawn list for level " + std::to_string(level));
        return;
    }
    const auto& points = _EnemySpawnPoints[level].SpwanPoint;
    for (std::size_t i = 0; i < points.size(); ++i) {
        // Points and enemies are paired by index. With 5 points and 3 enemies, the first 3 are
        // placed, the error is logged once and the loop ends; with 3 points and 5 enemies, the
        // last 2 are not moved.
        if (i >= enemyRagdoll.size()) {
            engine::Log::error("SetStartMission: level " + std::to_string(level) + " lists " +
                               std::to_string(points.size()) + " enemies, the scene has " +
                               std::to_string(enemyRagdoll.size()));
            return;
        }
        placeAt(enemyRagdoll[i].get(), points[i].get());
    }
}

void M_GameManager::hideLoadingPage() {
    Loading_kv::hideLoading();
    AdViewScene::hideAll();
}

engine::Animator* M_GameManager::heroAnimator() const {
    engine::GameObject* hero = FullPlayer.get();
    if (!hero) return nullptr;
    // An animator on the hero object itself wins over one on a child. Null means no hero or no
    // animator; the callers then skip the controller change, while the timed effects still go on.
    if (auto* animator = hero->getComponent<engine::Animator>()) return animator;
    return hero->getComponentInChildren<engine::Animator>(true);
}

void M_GameManager::SpecialEffect_snowStorm() {
    if (engine::Animator* animator = heroAnimator()) animator->setRuntimeAnimatorController(powerANimator);
    invoke("delayCallRingEffect", 0.5);
    invoke("delayCallPower", 0.6);
}

void M_GameManager::delayCallRingEffect() {
    if (!effectRing) {
        engine::Log::error("M_GameManager: no ring effect template");
        return;
    }
    engine::GameObject& ring = engine::instantiate(*effectRing);
    // Without a player or a ring position the ring stays where its template puts it. Activation
    // comes last, so a template stored inactive first shows at its final place.
    if (PlayerController* player = PlayerController::mee->get()) placeAt(&ring, player->ringPosition.get());
    ring.setActive(true);
}

void M_GameManager::delayCallPower() {
    if (!snowStormEffect) {
        engine::Log::error("M_GameManager: no snow-storm template");
    } else {
        engine::GameObject& storm = engine::instantiate(*snowStormEffect);
        // Without a player the storm is still made, unmoved, but is not given to PowerSound; if
        // only the front position is missing, it is given the sound and stays unmoved.
        if (PlayerController* player = PlayerController::mee->get()) {
            if (engine::GameObject* front = player->playerFrontPosition.get()) placeAt(&storm, &front->transform());
            PowerSound::give(storm, "snow-storm", player->transform().position());
        }
    }
    // Scheduled even when the template is missing, so the hero still leaves the casting
    // controller. The delay counts from this step: 0.6 s + 3 s = 3.6 s after the cast.
    invoke("AnimatorReset", 3);
}

void M_GameManager::AnimatorReset() {
    if (engine::Animator* animator = heroAnimator()) animator->setRuntimeAnimatorController(normalAnimator);
}

void M_GameManager::HealthIncrease() {
    if (kits::shooter::HeroMotor* motor = kits::shooter::HeroMotor::instance->get())
        motor->reinitialise();
    else
        engine::Log::error("HealthIncrease: there is no hero motor");
}

void M_GameManager::walkFast() {
    for (auto& walker : fastwalk)
        if (engine::Animator* animator = walker.get()) animator->SetTrigger("isheat7");
    // Scheduled once for the whole list, after the loop; walkNormal goes through fastwalk again,
    // so a walker destroyed in between is skipped.
    invoke("walkNormal", 20);
}

void M_GameManager::walkNormal() {
    for (auto& walker : fastwalk)
        if (engine::Animator* animator = walker.get()) animator->SetTrigger("isheat3");
}

void M_GameManager::delayFinish() {
    if (GameOver* over = page()) over->LevelCompleted();
}

namespace {
// The initialiser runs for its side effect at program start, and the bool only gives it something
// to initialise. The quoted names are the registry's keys, so renaming one breaks content that
// uses the old text.
const bool kRegistered = [] {
    engine::PropertyRegistry::global()
        .add<M_GameManager>("M_GameManager", "Behaviour")
        .field("snowStormEffect", &M_GameManager::snowStormEffect)
        .field("IceMaterial", &M_GameManager::IceMaterial)
        .field("BlackholeMaterial", &M_GameManager::BlackholeMaterial)
        .field("fireMaterial", &M_GameManager::fireMaterial)
        .field("enemyBehaviourCount", &M_GameManager::enemyBehaviourCount)
        .field("isGameOver", &M_GameManager::isGameOver)
        .field("GameOverPage", &M_GameManager::GameOverPage)
        .custom("_EnemySpawnPoints", EnemySpawnPoints::fieldType(),
                [](const M_GameManager& m) { return EnemySpawnPoints::toValue(m._EnemySpawnPoints); },
                [](M_GameManager& m, const engine::Value& v, std::string& error) {
                    return EnemySpawnPoints::fromValue(v, m._EnemySpawnPoints, error);
                })
        .field("PlayerSpawnPoints", &M_GameManager::PlayerSpawnPoints)
        .field("effectRing", &M_GameManager::effectRing)
        .field("normalAnimator", &M_GameManager::normalAnimator)
        .field("powerANimator", &M_GameManager::powerANimator)
        .field("FullPlayer", &M_GameManager::FullPlayer)
        .field("enemyRagdoll", &M_GameManager::enemyRagdoll)
        .field("trainingPage", &M_GameManager::trainingPage)
        .field("fastwalk", &M_GameManager::fastwalk)
        .staticField("mee", M_GameManager::mee)
        .staticField("enemiesCount", M_GameManager::enemiesCount)
        .staticField("CurrentSelectedLevel", M_GameManager::CurrentSelectedLevel);
    return true;
}();
}  // namespace

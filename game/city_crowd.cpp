/*
 * Installs a callback on the city spawner beside it and does nothing more itself; list entries are
 * made later, when the spawner calls back.
 */
#include "game/city_crowd.h"

#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/property_registry.h"
#include "game/m_game_manager.h"
#include "kits/traffic/city_spawner.h"

void CityCrowd::Awake() {
    auto* spawner = gameObject().getComponent<kits::traffic::CitySpawner>();
    if (!spawner) {
        engine::Log::error("CityCrowd: " + engine::objectPath(gameObject()) + " has no city spawner");
        return;
    }
    // The manager is looked up at each call, so one that appears after this Awake is still found.
    // Without a manager or an animator the pedestrian is skipped silently.
    spawner->onPedestrian = [](engine::GameObject& pedestrian) {
        M_GameManager* manager = M_GameManager::mee->get();
        auto* animator = pedestrian.getComponent<engine::Animator>();
        if (manager && animator) manager->fastwalk.emplace_back(animator);
    };
}

const bool CityCrowd::s_registered = [] {
    engine::PropertyRegistry::global().add<CityCrowd>("CityCrowd", "Behaviour");
    return true;
}();

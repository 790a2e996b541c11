/*
 * Gives each character that asks the next transform in the scene's list. The static call finds the
 * live list through `mee`, which Awake sets, and moves the counter on, and nothing here turns it
 * back.
 */
#include "game/player_postion.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/property_registry.h"

void PlayerPostion::Awake() { mee = this; }

void PlayerPostion::addCharHere(engine::Transform* CharTrans) {
    PlayerPostion* list = mee->get();
    if (!list || !CharTrans || list->counter >= static_cast<int>(list->array.size())) return;
    engine::Transform* point = list->array[static_cast<std::size_t>(list->counter)].get();
    // Counted before the null check, so a missing point uses up its turn and the next call tries
    // the one after.
    list->counter += 1;
    if (!point) {
        engine::Log::error("PlayerPostion: return point " + std::to_string(list->counter - 1) + " is missing");
        return;
    }
    CharTrans->setPosition(point->position());
    CharTrans->setRotation(point->rotation());
}

const bool PlayerPostion::s_registered = [] {
    engine::PropertyRegistry::global()
        .add<PlayerPostion>("PlayerPostion", "Behaviour")
        .field("array", &PlayerPostion::array)
        .field("counter", &PlayerPostion::counter)
        .staticField("mee", PlayerPostion::mee);
    return true;
}();

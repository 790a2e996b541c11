#pragma once
// Opens the level list where the player left off: on the scroll view that
// holds the strips, it centres the highest unlocked campaign level as the
// menu starts, so a player far into the campaign does not scroll to it.

#include "engine/core/behaviour.h"

class LevelListScroll : public engine::Behaviour {
public:
    void Start() override;
};

#pragma once
// On the heads-up display: when the display has said the hero is dead, the
// mission is failed at once.

#include "engine/core/behaviour.h"
#include "kits/shooter/listeners.h"

class HeroDeathHook : public engine::Behaviour, public kits::shooter::HeroDeathListener {
public:
    /// Logs "player dead" and opens the level-failed page in the same frame.
    void onHeroDeath() override;
};

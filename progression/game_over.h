#pragma once
// The game-over page, for both outcomes. Completion pays 5000 coins, records
// the level and unlocks the next one unless it is a daily level or the chain
// was broken by a video unlock; every call pays again.

#include "engine/core/behaviour.h"
#include "engine/ui/text.h"

class GameOver : public engine::Behaviour {
public:
    static constexpr int kReward = 5000;

    engine::Ref<engine::Text> TitleText;
    int rewardsForLevel = 0;
    engine::Ref<engine::Text> rewards;
    /// Written by the defeat hook at every defeat, not by the page.
    engine::Ref<engine::Text> KilledCount;
    engine::Ref<engine::GameObject> aimCanvas;

    void LevelCompleted();
    /// Shows "Level Failed" and a reward of "0"; stores nothing.
    void LevelFailed();
    /// Reloads the main scene.
    void NextButtonClick();

    /// Hides the mission's controls and asks for "lflc" when the page is shown.
    void OnEnable() override;
    /// Hides every banner.
    void OnDisable() override;
    std::span<const engine::Operation> operations() const override;
};

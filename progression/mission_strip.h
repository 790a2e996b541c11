#pragma once
// One level of the level list. A level is unlocked when "LU" + index is
// stored, or when it is level 0; the strip reads that afresh every time.

#include "engine/core/behaviour.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/text.h"

class MissionStrip : public engine::Behaviour {
public:
    engine::Ref<engine::Button> playButton;
    /// The level's title, authored in the scene.
    engine::Ref<engine::Text> MissionThemeText;
    /// Position in the menu's level list, set when the strip starts (-1 when absent).
    int myInd = 0;
    engine::Ref<engine::CanvasGroup> forAlpha;
    engine::Ref<engine::Button> watchVideoButton;

    /// Starts the mission of an unlocked level (then shows the overlay); on a
    /// locked one, shows the watch-video button again half a second later.
    void PlayButtonClick();
    /// Asks for a player-requested video; on a true answer unlocks the level at
    /// once and breaks the level chain, else the toast "Video Not Ready..!".
    void watchVideo();
    void UnlockThis();
    /// Shows the watch-video button; the locked look is the scene's.
    void lockThis();
    void delayWatchVideoBtn();

    void Start() override;
    std::span<const engine::Operation> operations() const override;

private:
    bool unlocked() const;
};

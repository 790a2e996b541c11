#pragma once
// The menu page: the level list, the pause page of a running mission, and the
// wait before the loading overlay goes once the menu is shown.

#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/statics.h"

class MissionStrip;

class MenuPage : public engine::Behaviour {
public:
    static inline engine::Static<engine::Ref<MenuPage>> mee{};

    /// Full-screen fade image: hidden when the page is created, shown by a mission start.
    engine::Ref<engine::GameObject> fadeImage;
    /// The level strips; a strip's position here is its level index.
    std::vector<engine::Ref<MissionStrip>> AllLevels;
    engine::Ref<engine::GameObject> pausePage;

    /// Hides the overlay and the banners, then asks for the menu's banner ("ls") and video ("menu").
    void ShowBanners();
    /// Shows the pause page, hides the mission's controls, freezes game time, asks for "ps".
    void PauseButtonClick();
    /// Thaws game time, hides the pause page, shows the mission's controls, hides the banners.
    void ResumeButtonClick();
    /// Time scale 1, then reloads the main scene.
    void mainmenuInPausePage();

    void Awake() override;
    /// Schedules ShowBanners: 1 s when the banner manager started more than 5 s ago, else 4 s.
    void OnEnable() override;
    std::span<const engine::Operation> operations() const override;
};

#pragma once
// The daily-mission popup. Each creation unlocks at most one daily level (100
// upward, one per whole day since the last unlock) and shows the day's mission
// titles; the day's state lives in the store ("oldDate", "dailyCounter").

#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/handle.h"
#include "engine/device/local_clock.h"
#include "engine/ui/text.h"

class DailyMissions_kv : public engine::Behaviour {
public:
    static constexpr int kFirstDailyLevel = 100;

    /// The local time when the popup was created.
    engine::DateTime currentDate{};
    /// Declared for the popup's data; nothing assigns it.
    engine::DateTime oldDate{};
    engine::Ref<engine::Transform> parentForTask;
    engine::Ref<engine::GameObject> refObj;
    std::vector<std::string> allMissions{
        "Launch the Missile and Kill all Enemies",
        "Blast the Terrorist Helicopter.",
        "Blast the Aeroplanes.",
        "Smash the Terrorist Missiles.",
        "Kill all the Enemies.",
        "Stop Helicopter Escape",
        "Chase Enemy Vehicles",
        "Find secret Map",
        "Eliminate Tanker",
        "Stop Terrorist Force",
    };
    /// The popup's labels that show the day's missions: label i shows
    /// allMissions[i] once the popup is created (extra labels are left as authored).
    std::vector<engine::Ref<engine::Text>> missionLabels;

    /// Unlocks level 100, then the next daily level when a whole day has passed
    /// since the stored moment; at most one level per creation.
    void Awake() override;
    /// Asks for the small banner when the live settings name "dc".
    void OnEnable() override;
    /// Hides the popup's own object (its close button).
    void closeThis();

    std::span<const engine::Operation> operations() const override;
};

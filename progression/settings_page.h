#pragma once
// The settings page, from the level list and from the pause page: the three
// volumes (effects, music, interface), the camera's look sensitivity and
// inverted look, the quality level, the language numbers are written in, and
// the keyboard and gamepad bindings. Every change is stored at once under the
// player's own keys (progression/user_settings.h) and shown on the page; what
// the game reads itself (the look) takes effect at once, the rest is read by
// whoever owns it (the sound mix, the quality levels, the number format of
// the remote configuration's decimals, which is read once a run: from the next start).
//
// Buttons bind `Raise` and `Lower` with the setting's name: "effects",
// "music", "interface" (steps of 10 %), "sensitivity" (steps of 0.25 from
// 0.25 to 3), "invert" (either way flips it), "quality" (low, medium, high),
// "numbers" (the device's, then a list of locales). Unknown names are an error line.

#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/handle.h"
#include "engine/ui/text.h"

class SettingsPage : public engine::Behaviour {
public:
    engine::Ref<engine::Text> effectsValue, musicValue, interfaceValue, sensitivityValue, invertValue, qualityValue,
        numbersValue;

    void Raise(std::string setting);
    void Lower(std::string setting);
    void Open();
    void Close();
    /// Shows the stored values.
    void Refresh();

    /// Applies what the game itself reads (the look) from the stored values; also at start-up.
    static void applyStored();

    void OnEnable() override;
    std::span<const engine::Operation> operations() const override;

private:
    void change(const std::string& setting, int direction);
};

/// On an object that lives from the start of the main scene: applies the stored settings when it wakes.
class ApplyUserSettings : public engine::Behaviour {
public:
    void Awake() override { SettingsPage::applyStored(); }
};

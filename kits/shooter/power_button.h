#pragma once
// A power on the heads-up display: the Button on the same object runs the
// power (its click bindings), this behaviour adds the keyboard key and the
// cool-down around it.
//
// Each use logs "Power used: <name>" and starts `cooldown` seconds of game
// time in which the button is not interactable and refuses taps; `fill` (a
// Filled image over the button) shows the part of the cool-down still to
// run, 0 when it has passed. While the time scale is 0 (paused) the button
// refuses as well. `key` going down taps the button while the hero is in play
// (its aiming point shows and it lives); keys do nothing in the menus.

#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/handle.h"
#include "engine/device/input.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"

namespace kits::shooter {

class PowerButton : public engine::Behaviour {
public:
    static constexpr const char* kUsedPrefix = "Power used: ";

    /// The name the log and the display give the power.
    std::string powerName;
    engine::KeyCode key = engine::KeyCode::None;
    /// Seconds of game time between two uses.
    float cooldown = 5;
    /// The cool-down shade; when unset, the Filled image of the child "Cooldown".
    engine::Ref<engine::Image> fill;

    /// Every live power button, in the order they woke.
    static const std::vector<PowerButton*>& all();

    /// Whether the power is there to be used now: the hero in play, the cool-down passed.
    bool ready() const;
    /// Seconds of cool-down still to run (0 when it has passed).
    float remaining() const;
    /// A tap on the button: uses the power when it is ready; returns whether it did.
    bool press();

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    engine::Button* button() const;
    bool cooling() const;
    void listen();
    void used();
    void refresh();

    double m_readyAt = 0;
    bool m_listening = false;
};

}  // namespace kits::shooter

/*
 * Polls one key in Update and flips the target's active state. The key is registered through a
 * custom getter and setter, which turn key codes into names and names back into codes.
 */
#include "game/game_object_by_button.h"

#include <string>

#include "engine/core/property_registry.h"
#include "engine/ui/modal_page.h"

void GameObjectByButton::Update() {
    // A page over the city keeps the keys from it.
    if (!engine::Input::GetKeyDown(key) || engine::ModalPage::modalOpen()) return;
    // The flip starts from the target's present state, so a change made elsewhere is taken into
    // account; without a target the press does nothing.
    if (engine::GameObject* t = target.get()) t->setActive(!t->activeSelf());
}

// The key is stored by name ("T", "space", "1"), as the scene files write keys.
const bool GameObjectByButton::s_registered = [] {
    engine::PropertyRegistry::global()
        .add<GameObjectByButton>("GameObjectByButton", "Behaviour")
        .custom(
            "key", engine::scalarType(engine::ValueKind::Text),
            [](const GameObjectByButton& b) { return engine::Value(engine::keyName(b.key)); },
            [](GameObjectByButton& b, const engine::Value& v, std::string& error) {
                const std::string* name = v.as<std::string>();
                if (!name) {
                    error = "a key is given by name";
                    return false;
                }
                std::optional<engine::KeyCode> parsed = engine::parseKey(*name);
                if (!parsed) {
                    error = "unknown key \"" + *name + "\"";
                    return false;
                }
                // Assigned only after both checks, so a value that is not text or names no known
                // key leaves the earlier key in place.
                b.key = *parsed;
                return true;
            })
        .field("target", &GameObjectByButton::target);
    return true;
}();

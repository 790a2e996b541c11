/*
 * Keeps the selected car and level in the settings store and builds the per-level keys that the
 * strips, the level list, the daily popup and the game-over page share. The car and level
 * accessors take the key's name from a static at each call, so getter and setter follow the same
 * name.
 */
#include "progression/game_enum.h"

#include "engine/core/property_registry.h"
#include "engine/store/settings_store.h"

int GameEnum::CurrentCar() { return engine::Settings::getInt(*selectedCar, 1); }
void GameEnum::CurrentCar(int value) { engine::Settings::setInt(*selectedCar, value); }
int GameEnum::current_Level() { return engine::Settings::getInt(*SelectedLevel, 1); }
void GameEnum::current_Level(int value) { engine::Settings::setInt(*SelectedLevel, value); }

// Nothing separates prefix from number, so a prefix must not end in a digit: "LU1" with level 2
// would give the same key as "LU" with level 12.
std::string GameEnum::LevelKey(std::string_view prefix, int level) {
    std::string key(prefix);
    key += std::to_string(level);
    return key;
}

namespace {
const bool kRegistered = [] {
    engine::PropertyRegistry::global()
        .add<GameEnum>("GameEnum", "Behaviour")
        .staticField("fromGameOver", GameEnum::fromGameOver)
        .staticField("selectedCar", GameEnum::selectedCar)
        .staticField("TotalCoins", GameEnum::TotalCoins)
        .staticField("SelectedLevel", GameEnum::SelectedLevel)
        .staticField("TotalUnlockedGuns", GameEnum::TotalUnlockedGuns)
        .staticField("CarPurchased", GameEnum::CarPurchased)
        .staticField("LevelUnlocked", GameEnum::LevelUnlocked)
        .staticField("latestCarUnlocked", GameEnum::latestCarUnlocked)
        .staticField("QualityKey", GameEnum::QualityKey)
        .staticField("LevelsUnlock", GameEnum::LevelsUnlock);
    return true;
}();
}  // namespace

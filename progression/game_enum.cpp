#include "progression/game_enum.h"

#include "engine/store/settings_store.h"

int GameEnum::CurrentCar() { return engine::Settings::getInt(*selectedCar, 1); }
void GameEnum::CurrentCar(int value) { engine::Settings::setInt(*selectedCar, value); }
int GameEnum::current_Level() { return engine::Settings::getInt(*SelectedLevel, 1); }
void GameEnum::current_Level(int value) { engine::Settings::setInt(*SelectedLevel, value); }

std::string GameEnum::LevelKey(std::string_view prefix, int level) {
    std::string key(prefix);
    key += std::to_string(level);
    return key;
}

#pragma once
// Names of the central game-state keys, and typed access to two of them.
// Every stored key of the game is listed in progression/README.md.

#include <string>
#include <string_view>

#include "engine/core/behaviour.h"
#include "engine/core/statics.h"

class GameEnum : public engine::Behaviour {
public:
    static inline engine::Static<bool> fromGameOver{false};
    static inline engine::Static<std::string> selectedCar{"Selected_Car"};
    static inline engine::Static<std::string> TotalCoins{"TotalCoins"};
    static inline engine::Static<std::string> SelectedLevel{"CurrentLevel"};
    static inline engine::Static<std::string> TotalUnlockedGuns{"TotalUnlockedGuns"};
    static inline engine::Static<std::string> CarPurchased{"CarPurchased"};
    static inline engine::Static<std::string> LevelUnlocked{"LevelUnlocked"};
    static inline engine::Static<std::string> latestCarUnlocked{"latestCarUnlocked"};
    static inline engine::Static<std::string> QualityKey{"QualityNew"};
    static inline engine::Static<int> LevelsUnlock{1};

    /// The selected car: the int under `selectedCar`, 1 when absent.
    static int CurrentCar();
    static void CurrentCar(int value);
    /// The selected level: the int under `SelectedLevel`, 1 when absent.
    static int current_Level();
    static void current_Level(int value);

    /// A level-keyed key: the prefix followed by the level in plain decimal
    /// (no leading zeros; a negative level keeps its minus sign): ("LU", 12) → "LU12".
    static std::string LevelKey(std::string_view prefix, int level);
};

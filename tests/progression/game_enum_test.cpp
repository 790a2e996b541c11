// Stored game state: key names, typed access and level-keyed keys.

#include <gtest/gtest.h>

#include "progression/game_enum.h"
#include "tests/support/engine_test.h"

namespace {

using testing_support::EngineTest;
using GameEnumTest = EngineTest;

// Field names and stored keys do not follow one pattern: SelectedLevel holds "CurrentLevel" and
// QualityKey holds "QualityNew". The test spells out the literals because a changed key would
// leave values stored under the old text unread.
TEST_F(GameEnumTest, FieldsHoldTheirCompiledInValues) {
    EXPECT_FALSE(GameEnum::fromGameOver.get());
    EXPECT_EQ(*GameEnum::selectedCar, "Selected_Car");
    EXPECT_EQ(*GameEnum::TotalCoins, "TotalCoins");
    EXPECT_EQ(*GameEnum::SelectedLevel, "CurrentLevel");
    EXPECT_EQ(*GameEnum::TotalUnlockedGuns, "TotalUnlockedGuns");
    EXPECT_EQ(*GameEnum::CarPurchased, "CarPurchased");
    EXPECT_EQ(*GameEnum::LevelUnlocked, "LevelUnlocked");
    EXPECT_EQ(*GameEnum::latestCarUnlocked, "latestCarUnlocked");
    EXPECT_EQ(*GameEnum::QualityKey, "QualityNew");
    EXPECT_EQ(GameEnum::LevelsUnlock.get(), 1);
}

TEST_F(GameEnumTest, TypedPropertiesDefaultToOneAndStoreUnderTheirKeys) {
    EXPECT_EQ(GameEnum::CurrentCar(), 1);
    EXPECT_EQ(GameEnum::current_Level(), 1);
    // The same name serves both ways: without an argument it reads with a default of 1, with one
    // it writes under the key checked below.
    GameEnum::CurrentCar(4);
    GameEnum::current_Level(0);
    EXPECT_EQ(store().getInt("Selected_Car"), 4);
    EXPECT_EQ(store().getInt("CurrentLevel"), 0);
    EXPECT_EQ(GameEnum::current_Level(), 0) << "a stored 0 is not the absent default";
}

TEST_F(GameEnumTest, FreshInstallReadsAsTheKeyTableSays) {
    EXPECT_EQ(store().getInt(*GameEnum::TotalCoins), 0);
    EXPECT_EQ(store().getString("IsRated"), "");
    EXPECT_FALSE(store().hasKey(GameEnum::LevelKey("LU", 1)));
}

// The number is appended without padding or separator, so level 7 gives "LU7" and never "LU07". A
// negative level keeps its sign, as in "LP-3", and the largest int comes out in full.
TEST_F(GameEnumTest, LevelKeysAppendPlainDecimal) {
    struct Case {
        const char* prefix;
        int level;
        const char* key;
    } cases[] = {
        {"LU", 0, "LU0"},     {"LU", 7, "LU7"},     {"LC", 12, "LC12"},
        {"LU", 100, "LU100"}, {"LP", -3, "LP-3"},   {"LU", 2147483647, "LU2147483647"},
    };
    for (const auto& c : cases) EXPECT_EQ(GameEnum::LevelKey(c.prefix, c.level), c.key);
}

}  // namespace

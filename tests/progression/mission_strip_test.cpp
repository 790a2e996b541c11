// Level strips: lock state from the store, play, the watch-video button.

#include <gtest/gtest.h>

#include "engine/device/application.h"

#include "tests/game/mission_fixture.h"

namespace {

using mission_test::MissionFixture;

// A strip shows its state through three things at once: its alpha, its video button and whether
// its play button can be pressed. The two helpers each demand all three, so they are not
// opposites, and a strip that changed only partly fails both.
class MissionStripTest : public MissionFixture {
protected:
    bool videoShown(int i) { return strips[i]->watchVideoButton->gameObject().activeSelf(); }
    bool looksUnlocked(int i) {
        return strips[i]->forAlpha->alpha == 1 && !videoShown(i) && strips[i]->playButton->interactable;
    }
    bool looksLocked(int i) {
        return strips[i]->forAlpha->alpha == 0.5f && videoShown(i) && !strips[i]->playButton->interactable;
    }
};

TEST_F(MissionStripTest, AFreshStoreUnlocksOnlyTheFirstStripAndTheStoreUnlocksOthers) {
    struct Case {
        const char* name;
        std::vector<const char*> keys;
        std::vector<int> unlocked;
    } cases[] = {
        {"fresh", {}, {0}},
        {"LU3 and LU5", {"LU3", "LU5"}, {0, 3, 5}},
        {"a zero-padded key is another key", {"LU03"}, {0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        // The keys are stored before the build because the strips take their first look from the
        // store when they start. Level 0 needs no key to be open.
        for (const char* key : c.keys) engine::Settings::setInt(key, 100);
        build();
        step();
        for (int i = 0; i < kStrips; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(strips[i]->myInd, i);
            // The same list is checked from both sides: strips named in it must look unlocked, and
            // the rest must look fully locked.
            bool open = std::find(c.unlocked.begin(), c.unlocked.end(), i) != c.unlocked.end();
            EXPECT_TRUE(open ? looksUnlocked(i) : looksLocked(i));
        }
    }
}

TEST_F(MissionStripTest, AStripOutsideTheLevelListGetsMinusOne) {
    build();
    // The last strip is taken out between the build and the step because strips look up their
    // index on that first step. It still exists in the scene, so it runs, finds itself missing,
    // takes -1 and logs its name.
    menu->AllLevels.pop_back();
    step();
    EXPECT_EQ(strips.back()->myInd, -1);
    EXPECT_TRUE(log.has(engine::LogLevel::Error, "MissionStrip Strip 5 is not in the menu's level list"));
}

TEST_F(MissionStripTest, PlayingAnUnlockedLevelStartsItsMissionThenShowsTheOverlay) {
    engine::Settings::setInt("LU3", 100);
    build();
    step();
    // The overlay is switched off first, so that finding it active later shows the click brought
    // it up.
    overlay->setActive(false);
    strips[3]->playButton->click();
    EXPECT_TRUE(log.has(engine::LogLevel::Info, "Mission Playclick=3"));
    EXPECT_EQ(*M_GameManager::CurrentSelectedLevel, 3);
    EXPECT_TRUE(overlay->activeSelf());
    // The hero standing at level 3's spawn shows that the mission really started, beyond the level
    // number being stored.
    EXPECT_EQ(hero->transform().position().x, mission_test::heroSpawn(3).x);
}

TEST_F(MissionStripTest, PlayingALockedLevelStartsNothingAndShowsTheVideoButtonHalfASecondLater) {
    build();
    step();
    overlay->setActive(false);
    strips[4]->watchVideoButton->gameObject().setActive(false);  // e.g. hidden by a tap elsewhere
    // The method is called directly because a locked strip's play button is not interactable. The
    // click is logged even so, before the lock turns it away.
    strips[4]->PlayButtonClick();
    EXPECT_TRUE(log.has(engine::LogLevel::Info, "Mission Playclick=4"));
    EXPECT_FALSE(log.contains("new level play"));
    EXPECT_FALSE(overlay->activeSelf());
    EXPECT_EQ(*M_GameManager::CurrentSelectedLevel, 0);
    // Half a second is bracketed from both sides: nothing yet at 0.45 s, the button there at 0.55
    // s.
    advance(0.45);
    EXPECT_FALSE(videoShown(4));
    advance(0.1);
    EXPECT_TRUE(videoShown(4));

    // Unlocked in the meantime: the delayed step hides it instead.
    strips[2]->PlayButtonClick();
    // The key is written after the click but before the delay ends. The delayed step reads the
    // store when it runs, not when the click happens, so it finds the level open.
    engine::Settings::setInt("LU2", 100);
    advance(0.55);
    EXPECT_FALSE(videoShown(2));
}

TEST_F(MissionStripTest, NoVideoOnAPhoneMeansAToastAndNothingWritten) {
    // The platform is set before the build so that the scene comes up as it would on a phone.
    engine::Application::setPlatform(engine::RuntimePlatform::IPhonePlayer);  // no ad network answers
    build();
    step();
    auto keys = engine::Settings::store().entries().size();
    strips[5]->watchVideoButton->click();
    EXPECT_TRUE(log.has(engine::LogLevel::Error, "Toast=Video Not Ready..!"));
    EXPECT_FALSE(log.contains("watch video button click"));
    // The refused video must not leave a key behind, neither the level's nor the one that breaks
    // the chain.
    EXPECT_EQ(engine::Settings::store().entries().size(), keys);
    EXPECT_TRUE(looksLocked(5));
}

TEST_F(MissionStripTest, AVideoAnswerUnlocksAtOnceAndBreaksTheChain) {
    build();  // off a phone a video request is answered at once
    step();
    strips[5]->watchVideoButton->click();
    EXPECT_TRUE(log.contains("watch video button click"));
    EXPECT_EQ(engine::Settings::getInt("LU5"), 100);
    // This key changes later completions: with it set, finishing level 4 no longer unlocks level
    // 5, as the game-over tests show.
    EXPECT_EQ(engine::Settings::getInt("breaklevelchain"), 100);
    // There is no step between the click and this check, so the strip has to refresh within the
    // click itself.
    EXPECT_FALSE(looksLocked(5));
}

}  // namespace

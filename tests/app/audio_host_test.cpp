// The stored volume settings reach the mixer: absent keys are full volume,
// values out of range are clamped, and a value that is no number is full
// volume with one error line, not one a frame.

#include <gtest/gtest.h>

#include "app/audio_host.h"
#include "engine/audio/audio_mixer.h"
#include "engine/store/settings_store.h"
#include "tests/support/engine_test.h"

namespace {

using engine::AudioGroup;

class VolumeSettings : public testing_support::EngineTest {};

TEST_F(VolumeSettings, StoredVolumesReachTheMixerAndBadOnesAreClampedOrDefaultWithOneLine) {
    struct Case {
        const char* what;
        void (*write)();
        float effects;
        const char* error;  // empty: none
    };
    const Case cases[] = {
        {"absent", [] {}, 1, ""},
        {"a half", [] { engine::Settings::setFloat("Set_VolEffects", 0.5f); }, 0.5f, ""},
        {"silent as an int", [] { engine::Settings::setInt("Set_VolEffects", 0); }, 0, ""},
        {"above 1", [] { engine::Settings::setFloat("Set_VolEffects", 7); }, 1,
         "Set_VolEffects holds 7.000000, out of 0..1: taken as 1"},
        {"below 0", [] { engine::Settings::setFloat("Set_VolEffects", -2); }, 0,
         "Set_VolEffects holds -2.000000, out of 0..1: taken as 0"},
        {"a text", [] { engine::Settings::setString("Set_VolEffects", "loud"); }, 1,
         "Set_VolEffects is not a number: the volume stays at 1"},
    };
    for (const Case& c : cases) {
        engine::Settings::remove("Set_VolEffects");
        c.write();
        log.clear();
        engine::AudioMixer mixer;
        for (int frame = 0; frame < 3; ++frame) app::applyVolumeSettings(mixer);
        EXPECT_FLOAT_EQ(mixer.volume(AudioGroup::Effects), c.effects) << c.what;
        EXPECT_FLOAT_EQ(mixer.volume(AudioGroup::Music), 1) << c.what;
        if (*c.error) {
            EXPECT_EQ(log.count(c.error), 1) << c.what;
        } else {
            EXPECT_TRUE(log.lines().empty()) << c.what;
        }
    }
}

TEST_F(VolumeSettings, EachGroupHasItsOwnKey) {
    engine::Settings::setFloat("Set_VolMusic", 0.25f);
    engine::Settings::setFloat("Set_VolInterface", 0.75f);
    engine::AudioMixer mixer;
    app::applyVolumeSettings(mixer);
    EXPECT_FLOAT_EQ(mixer.volume(AudioGroup::Effects), 1);
    EXPECT_FLOAT_EQ(mixer.volume(AudioGroup::Music), 0.25f);
    EXPECT_FLOAT_EQ(mixer.volume(AudioGroup::Interface), 0.75f);
    // A slider moved while the game runs is heard in the next frame.
    engine::Settings::setFloat("Set_VolMusic", 0);
    app::applyVolumeSettings(mixer);
    EXPECT_FLOAT_EQ(mixer.volume(AudioGroup::Music), 0);
}

}  // namespace

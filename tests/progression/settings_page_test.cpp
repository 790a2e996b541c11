// The settings page: each button steps its setting within its range, the value
// is stored under the player's own key at once and shown, and the look the
// game reads itself follows the stored values (also at start-up).

#include <gtest/gtest.h>

#include <string>

#include "engine/store/settings_store.h"
#include "engine/ui/rect_transform.h"
#include "kits/input/axes.h"
#include "progression/settings_page.h"
#include "progression/user_settings.h"
#include "tests/support/engine_test.h"

namespace {

namespace keys = user_settings;

// Drives a SettingsPage through the calls its buttons make and compares three places: the settings
// store, the text on the page's labels and the pointer values that the look uses. The constructor
// builds the page with one text label per setting and opens it, so each test starts from an opened
// page. Presses go through Raise and Lower with a setting's name. The tests check results without
// stepping a frame after a press, so storing, showing and applying have to happen inside the call.
class SettingsPageTest : public testing_support::EngineTest {
protected:
    SettingsPageTest() {
        // Authored hidden, as the scene has it; opening it shows the stored values.
        auto& o = engine::createUIObject("Settings");
        o.setActive(false);
        page = &o.addComponent<SettingsPage>();
        for (auto* field : {&page->effectsValue, &page->musicValue, &page->interfaceValue, &page->sensitivityValue,
                            &page->invertValue, &page->qualityValue, &page->numbersValue}) {
            // The labels are children of the page's object. All of them have to be assigned before
            // Open(), which writes the stored values into them.
            auto& label = engine::createUIObject("Value", &o.transform());
            *field = &label.addComponent<engine::Text>();
        }
        page->Open();
    }
    std::string shown(const engine::Ref<engine::Text>& t) { return t->text; }
    SettingsPage* page = nullptr;
};

TEST_F(SettingsPageTest, AFreshStoreShowsTheDefaults) {
    step();
    EXPECT_EQ(shown(page->effectsValue), "100 %");
    EXPECT_EQ(shown(page->musicValue), "100 %");
    EXPECT_EQ(shown(page->interfaceValue), "100 %");
    EXPECT_EQ(shown(page->sensitivityValue), "1.00");
    EXPECT_EQ(shown(page->invertValue), "Off");
    EXPECT_EQ(shown(page->qualityValue), "High");
    EXPECT_EQ(shown(page->numbersValue), "Device");
    EXPECT_FALSE(engine::Settings::hasKey(keys::kVolEffects)) << "opening the page stores nothing";
}

TEST_F(SettingsPageTest, EachStepIsStoredAndShownWithinItsRange) {
    struct Step {
        const char* what;
        bool raise;
        int times;
        const char* key;
        const char* stored;  // as the store's text form has it
        // A pointer to member, so that a row can name its label before any page exists;
        // page->*s.label picks it on the fixture's page.
        const engine::Ref<engine::Text> SettingsPage::*label;
        const char* shown;
    };
    // The rows share one page and one store, so each starts where the last one for its setting
    // ended. Sensitivity moves by 0.25: 1.00 raised twice is 1.50, forty more raises stop at 3,
    // forty lowers stop at 0.25. Quality wraps instead: raising High gives Low, and lowering that
    // twice passes High and ends at Medium. Reordering rows changes the expected values.
    const Step steps[] = {
        {"effects", false, 3, keys::kVolEffects, "0.7", &SettingsPage::effectsValue, "70 %"},
        {"effects", false, 20, keys::kVolEffects, "0", &SettingsPage::effectsValue, "0 %"},
        {"music", true, 1, keys::kVolMusic, "1", &SettingsPage::musicValue, "100 %"},
        {"interface", false, 5, keys::kVolInterface, "0.5", &SettingsPage::interfaceValue, "50 %"},
        {"sensitivity", true, 2, keys::kLookSensitivity, "1.5", &SettingsPage::sensitivityValue, "1.50"},
        {"sensitivity", true, 40, keys::kLookSensitivity, "3", &SettingsPage::sensitivityValue, "3.00"},
        {"sensitivity", false, 40, keys::kLookSensitivity, "0.25", &SettingsPage::sensitivityValue, "0.25"},
        {"invert", true, 1, keys::kInvertLook, "1", &SettingsPage::invertValue, "On"},
        {"invert", false, 1, keys::kInvertLook, "0", &SettingsPage::invertValue, "Off"},
        {"quality", true, 1, keys::kQuality, "low", &SettingsPage::qualityValue, "Low"},
        {"quality", false, 2, keys::kQuality, "medium", &SettingsPage::qualityValue, "Medium"},
        {"numbers", true, 2, keys::kNumberLocale, "de_DE", &SettingsPage::numbersValue, "de_DE"},
        {"numbers", false, 2, keys::kNumberLocale, "", &SettingsPage::numbersValue, "Device"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.what) + (s.raise ? " raised " : " lowered ") + std::to_string(s.times));
        for (int i = 0; i < s.times; ++i) s.raise ? page->Raise(s.what) : page->Lower(s.what);
        // A std::string, so that the comparisons below compare the key's text and not two
        // pointers.
        const std::string key = s.key;
        // Each kind of setting is read back with the type it is stored as. The fallbacks "?" and
        // -1 appear in no row, so a key that was never written fails the check.
        if (key == keys::kQuality || key == keys::kNumberLocale)
            EXPECT_EQ(engine::Settings::getString(key, "?"), s.stored);
        else if (key == keys::kInvertLook)
            EXPECT_EQ(engine::Settings::getInt(key, -1), std::stoi(s.stored));
        else
            EXPECT_FLOAT_EQ(engine::Settings::getFloat(key, -1), std::stof(s.stored));
        EXPECT_EQ(shown(page->*s.label), s.shown);
    }
    log.clear();
    page->Raise("brightness");
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "no setting called 'brightness'"));
}

TEST_F(SettingsPageTest, TheLookFollowsTheStoredSensitivityAndInversionFromStartUp) {
    // Written straight to the store, past the page, so only the new ApplyUserSettings component
    // can bring these values to the pointer.
    engine::Settings::setFloat(keys::kLookSensitivity, 2);
    engine::Settings::setInt(keys::kInvertLook, 1);
    engine::createUIObject("Scene start").addComponent<ApplyUserSettings>();
    EXPECT_FLOAT_EQ(kits::input::Pointer::sensitivity(), kits::input::Pointer::kDefaultSensitivity * 2);
    EXPECT_TRUE(kits::input::Pointer::invertY());
    // The page was opened while the sensitivity was still 1.00, yet one step down gives 2 - 0.25 =
    // 1.75. A press therefore starts from the stored value, not from the one shown at opening.
    // Raise on an inversion that is already on turns it off: it toggles.
    page->Lower("sensitivity");
    page->Raise("invert");
    EXPECT_FLOAT_EQ(kits::input::Pointer::sensitivity(), kits::input::Pointer::kDefaultSensitivity * 1.75f);
    EXPECT_FALSE(kits::input::Pointer::invertY());
    // A hand-edited store out of range reads as the nearest good value.
    engine::Settings::setFloat(keys::kLookSensitivity, 1e9f);
    SettingsPage::applyStored();
    EXPECT_FLOAT_EQ(kits::input::Pointer::sensitivity(), kits::input::Pointer::kDefaultSensitivity * 3);
}

}  // namespace

/*
 * Turns button presses into stored settings and shows them. Raise and Lower both go through
 * change, which works out the next value from the stored one, writes it, then calls applyStored
 * and Refresh. The page keeps no copy of a value: each read goes back to the store, and volumes
 * and sensitivity are brought into range on the way. ApplyUserSettings uses the same applyStored
 * when it wakes.
 */
#include "progression/settings_page.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "engine/core/log.h"
#include "engine/core/property_registry.h"
#include "engine/store/settings_store.h"
#include "kits/input/axes.h"
#include "progression/user_settings.h"

namespace {

namespace keys = user_settings;

// The order is the order of the steps, and it wraps: raising "high" gives "low".
constexpr std::array<std::string_view, 3> kQualities = {"low", "medium", "high"};
constexpr std::array<std::string_view, 8> kLocales = {"",      "en_US", "de_DE", "fr_FR",
                                                      "es_ES", "pt_BR", "ru_RU", "hi_IN"};
// Multiples of 0.25 are exact in binary floating point, so sensitivity needs no rounding after a
// step, unlike the volumes.
constexpr float kSensitivityStep = 0.25f, kSensitivityMin = 0.25f, kSensitivityMax = 3;

// A null answer means "not a volume" and lets change go on to the other names.
const char* volumeKey(std::string_view setting) {
    if (setting == "effects") return keys::kVolEffects;
    if (setting == "music") return keys::kVolMusic;
    if (setting == "interface") return keys::kVolInterface;
    return nullptr;
}

// A stored value out of range (an old or hand-edited store) reads as the nearest good one.
float volume(const char* key) {
    const float v = engine::Settings::getFloat(key, keys::kVolumeDefault);
    // The finite check has to come before the clamp, since std::clamp hands NaN back unchanged. An
    // infinite value also reads as the default, not as the nearest end.
    return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : keys::kVolumeDefault;
}

float sensitivity() {
    const float v = engine::Settings::getFloat(keys::kLookSensitivity, keys::kLookSensitivityDefault);
    return std::isfinite(v) ? std::clamp(v, kSensitivityMin, kSensitivityMax) : keys::kLookSensitivityDefault;
}

// A value not in the list starts just outside it: going up gives the first entry, going down the
// last. Adding n covers the negative remainder in C++: from "low" downwards, (0 - 1) % 3 is -1,
// plus 3 is 2, which is "high".
template <std::size_t N>
std::string cycle(const std::array<std::string_view, N>& list, const std::string& now, int direction) {
    auto it = std::find(list.begin(), list.end(), now);
    const int at = it == list.end() ? (direction > 0 ? -1 : 0) : static_cast<int>(it - list.begin());
    const int n = static_cast<int>(N);
    return std::string(list[static_cast<std::size_t>(((at + direction) % n + n) % n)]);
}

// A label not wired in the scene is skipped.
void show(const engine::Ref<engine::Text>& label, std::string text) {
    if (engine::Text* t = label.get()) t->text = std::move(text);
}

// Rounds instead of cutting off, so a product a hair below 70 still shows as 70 %.
std::string percent(float v) { return std::to_string(static_cast<int>(std::lround(v * 100))) + " %"; }

}  // namespace

std::span<const engine::Operation> SettingsPage::operations() const {
    static const engine::Operation ops[] = {
        engine::op<&SettingsPage::Raise>("Raise"),
        engine::op<&SettingsPage::Lower>("Lower"),
        engine::op<&SettingsPage::Open>("Open"),
        engine::op<&SettingsPage::Close>("Close"),
    };
    return ops;
}

void SettingsPage::Raise(std::string setting) { change(setting, +1); }
void SettingsPage::Lower(std::string setting) { change(setting, -1); }

void SettingsPage::Open() { gameObject().setActive(true); }
void SettingsPage::Close() { gameObject().setActive(false); }

// Reads the store again on each showing, so changes made while the page was hidden appear.
void SettingsPage::OnEnable() { Refresh(); }

void SettingsPage::change(const std::string& setting, int direction) {
    if (const char* key = volumeKey(setting)) {
        // Snaps to whole tenths, so repeated steps do not gather float error. A stored 0.72 raised
        // gives 0.82, times 10 rounds to 8, and 0.8 is stored.
        const float v = std::clamp(std::round((volume(key) + 0.1f * static_cast<float>(direction)) * 10) / 10, 0.0f, 1.0f);
        engine::Settings::setFloat(key, v);
    } else if (setting == "sensitivity") {
        const float v = std::clamp(sensitivity() + kSensitivityStep * static_cast<float>(direction), kSensitivityMin,
                                   kSensitivityMax);
        engine::Settings::setFloat(keys::kLookSensitivity, v);
    } else if (setting == "invert") {
        // The direction is ignored. Any stored number but 0 counts as inverted, and the flip
        // writes 0 or 1.
        const bool inverted = engine::Settings::getInt(keys::kInvertLook, keys::kInvertLookDefault) != 0;
        engine::Settings::setInt(keys::kInvertLook, inverted ? 0 : 1);
    } else if (setting == "quality") {
        engine::Settings::setString(
            keys::kQuality, cycle(kQualities, engine::Settings::getString(keys::kQuality, keys::kQualityDefault), direction));
    } else if (setting == "numbers") {
        engine::Settings::setString(keys::kNumberLocale,
                                    cycle(kLocales, engine::Settings::getString(keys::kNumberLocale), direction));
    } else {
        // Returns before anything is stored or refreshed.
        engine::Log::error("SettingsPage: no setting called '" + setting + "'");
        return;
    }
    // Must follow the writes above, because applyStored takes its values from the store and not
    // from here.
    applyStored();
    Refresh();
}

void SettingsPage::Refresh() {
    show(effectsValue, percent(volume(keys::kVolEffects)));
    show(musicValue, percent(volume(keys::kVolMusic)));
    show(interfaceValue, percent(volume(keys::kVolInterface)));
    // Sensitivity is clamped to 0.25 to 3, so the text is four characters, such as "1.25", and
    // fits easily.
    char s[16];
    std::snprintf(s, sizeof s, "%.2f", static_cast<double>(sensitivity()));
    show(sensitivityValue, s);
    show(invertValue, engine::Settings::getInt(keys::kInvertLook, keys::kInvertLookDefault) != 0 ? "On" : "Off");
    std::string quality = engine::Settings::getString(keys::kQuality, keys::kQualityDefault);
    // Only the shown copy gets the capital; the stored word stays lower case, as kQualities needs.
    // The cast matters because toupper is undefined for negative char values.
    if (!quality.empty()) quality[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(quality[0])));
    show(qualityValue, quality);
    const std::string locale = engine::Settings::getString(keys::kNumberLocale, keys::kNumberLocaleDefault);
    show(numbersValue, locale.empty() ? "Device" : locale);
}

void SettingsPage::applyStored() {
    // Scales the fixed default and not the current value, so repeated calls do not add up: 1.5
    // gives one and a half times the default however often this runs.
    kits::input::Pointer::setSensitivity(kits::input::Pointer::kDefaultSensitivity * sensitivity());
    kits::input::Pointer::setInvertY(engine::Settings::getInt(keys::kInvertLook, keys::kInvertLookDefault) != 0);
}

namespace {
const bool kRegistered = [] {
    engine::PropertyRegistry::global()
        .add<SettingsPage>("SettingsPage", "Behaviour")
        .field("effectsValue", &SettingsPage::effectsValue)
        .field("musicValue", &SettingsPage::musicValue)
        .field("interfaceValue", &SettingsPage::interfaceValue)
        .field("sensitivityValue", &SettingsPage::sensitivityValue)
        .field("invertValue", &SettingsPage::invertValue)
        .field("qualityValue", &SettingsPage::qualityValue)
        .field("numbersValue", &SettingsPage::numbersValue);
    engine::PropertyRegistry::global().add<ApplyUserSettings>("ApplyUserSettings", "Behaviour");
    return true;
}();
}  // namespace

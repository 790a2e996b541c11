#pragma once
// The player's own settings (the settings page writes them, the game reads
// them at start and while it runs): the stored keys' names and defaults.

namespace user_settings {

inline constexpr const char* kQuality = "Set_Quality";  // string: low | medium | high
inline constexpr const char* kVolEffects = "Set_VolEffects";      // float 0..1
inline constexpr const char* kVolMusic = "Set_VolMusic";          // float 0..1
inline constexpr const char* kVolInterface = "Set_VolInterface";  // float 0..1
inline constexpr const char* kLookSensitivity = "Set_LookSensitivity";  // float
inline constexpr const char* kInvertLook = "Set_InvertLook";            // int 0 | 1
inline constexpr const char* kNumberLocale = "Set_NumberLocale";        // string; empty: the device's

inline constexpr float kDefaultVolume = 1.0f;
inline constexpr float kDefaultLookSensitivity = 1.0f;
inline constexpr int kDefaultInvertLook = 0;

}  // namespace user_settings

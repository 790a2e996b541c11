#pragma once
// The player's own settings: names of the stored keys and their defaults.
// Shared by the settings page, the sound mix, the quality levels and the
// camera; nothing else stores under these names. Absent keys read the default.

namespace user_settings {

/// "low", "medium" or "high".
inline constexpr const char* kQuality = "Set_Quality";
inline constexpr const char* kQualityDefault = "high";
/// Mixer group volumes, 0..1.
inline constexpr const char* kVolEffects = "Set_VolEffects";
inline constexpr const char* kVolMusic = "Set_VolMusic";
inline constexpr const char* kVolInterface = "Set_VolInterface";
inline constexpr float kVolumeDefault = 1;
/// Multiplies the camera's turn per pointer movement.
inline constexpr const char* kLookSensitivity = "Set_LookSensitivity";
inline constexpr float kLookSensitivityDefault = 1;
/// 1: moving the pointer up looks down.
inline constexpr const char* kInvertLook = "Set_InvertLook";
inline constexpr int kInvertLookDefault = 0;
/// The locale numbers are written in; empty: the device's.
inline constexpr const char* kNumberLocale = "Set_NumberLocale";
inline constexpr const char* kNumberLocaleDefault = "";

}  // namespace user_settings

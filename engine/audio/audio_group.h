#pragma once
// The mixer's groups. Effects sound in the world and follow game time (a
// paused game, time scale 0, holds them); music and the interface follow
// frame time and go on while paused.

#include <array>
#include <string_view>

namespace engine {

enum class AudioGroup { Effects, Music, Interface };

inline constexpr std::array<std::string_view, 3> kAudioGroupNames{"Effects", "Music", "Interface"};

inline constexpr std::string_view audioGroupName(AudioGroup g) { return kAudioGroupNames[static_cast<int>(g)]; }

}  // namespace engine

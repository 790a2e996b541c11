#pragma once
// The host's sound: the speakers in the window and the page, a WAV file for
// --audio-out. After every frame it applies the stored volume settings to the
// mixer and hands the world's voices to OpenAL (present/audio_output.h);
// rendering to a file, it then mixes exactly one frame's worth of samples, so
// the same run with the same seed gives the same file.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class World;
class AudioMixer;
}  // namespace engine

namespace present {
class AudioOutput;
}

namespace app {

/// Reads "Set_VolEffects", "Set_VolMusic" and "Set_VolInterface" (0..1, default
/// 1) into the mixer. A value out of range is clamped and one that is not a
/// number is taken as 1, each with one error line until it changes.
void applyVolumeSettings(engine::AudioMixer& mixer);

class AudioHost {
public:
    static constexpr int kFileRate = 48000;

    /// The system's output device; without one the game plays silently and
    /// logs one info line saying so.
    static std::unique_ptr<AudioHost> speakers();
    /// Renders the mix into `file` (16-bit stereo at kFileRate). nullptr with
    /// a reason when the file cannot be written or OpenAL has no loopback.
    static std::unique_ptr<AudioHost> toFile(const std::filesystem::path& file, std::string& error);
    ~AudioHost();

    /// Logs every play of `world` as it starts ("Sound pistol_shot from
    /// FullPlayer"), so a rendered run says what is in its file and when.
    void logPlays(engine::World& world);
    /// After each frame of `frameSeconds`.
    void afterFrame(engine::World& world, double frameSeconds);
    /// Muted while the window has no focus or the page is hidden.
    void setFocused(bool focused);
    /// Writes the file's final sizes; the reason when the file could not be written.
    std::optional<std::string> finish();
    bool silent() const { return !m_output; }

private:
    AudioHost() = default;
    std::unique_ptr<present::AudioOutput> m_output;
    std::ofstream m_file;
    std::filesystem::path m_path;
    std::uint64_t m_frames = 0;
    double m_owed = 0;  // frames of samples due but not yet rendered (fractions carry over)
    std::vector<std::int16_t> m_buffer;
    bool m_finished = false;
};

}  // namespace app

#pragma once
// Sound out of the speakers, or into memory: OpenAL Soft plays what the
// world's AudioSystem says after each frame (the page: emscripten's OpenAL on
// Web Audio). Nothing below present/ knows OpenAL.
//
// sync() matches OpenAL sources to the audible voices: a voice that becomes
// audible starts where it is in its clip, one held silent or ended lets its
// source go, and every frame each source takes its voice's gain, pitch, pause
// and direction (OpenAL mixes with no distance model of its own: the engine
// already worked out the fade, so both agree on what the cap steals).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class AudioSystem;
}

namespace present {

class AudioOutput {
public:
    /// The system's default output device. nullptr, with `info` saying why,
    /// when the machine has none (the game then plays silently).
    static std::unique_ptr<AudioOutput> openDevice(std::string& info);
    /// A device that mixes into memory (ALC_SOFT_loopback), stereo 16-bit at
    /// `sampleRate`, only when render() is called: the same mix for the same
    /// run. nullptr with a reason when OpenAL has no loopback device.
    static std::unique_ptr<AudioOutput> openLoopback(int sampleRate, std::string& error);
    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    void sync(const engine::AudioSystem& audio);
    /// Silences everything (focus lost, page hidden) without stopping anything.
    void setMuted(bool muted);
    bool muted() const { return m_muted; }

    /// Loopback only: appends `frames` stereo frames of the mix to `out`.
    void render(int frames, std::vector<std::int16_t>& out);
    int sampleRate() const { return m_rate; }
    /// OpenAL sources playing or paused right now.
    int sourcesInUse() const;
    /// The device's name, for the log.
    const std::string& deviceName() const { return m_deviceName; }

private:
    struct Impl;
    explicit AudioOutput(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
    int m_rate = 0;
    bool m_muted = false;
    std::string m_deviceName;
};

}  // namespace present

/*
 * Feeds the world's audio to one of two outputs: a live device, or a loopback renderer whose
 * samples go into a WAV file. The two factories decide which members are set, and later calls
 * branch on that: no m_output means silence, an open m_file means rendering. afterFrame() sets the
 * volumes, syncs the output, then appends samples and counts them in m_frames. finish() needs that
 * count for the header, so it comes last; the destructor calls it too, which does nothing after an
 * earlier call.
 */
#include "app/audio_host.h"

#include <array>
#include <cmath>
#include <limits>

#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/wav_file.h"
#include "engine/core/log.h"
#include "engine/core/statics.h"
#include "engine/core/world.h"
#include "engine/store/settings_store.h"
#include "present/audio_output.h"
#include "progression/user_settings.h"

namespace app {

namespace {

struct VolumeKey {
    const char* key;
    engine::AudioGroup group;
};
constexpr VolumeKey kVolumeKeys[] = {{user_settings::kVolEffects, engine::AudioGroup::Effects},
                                     {user_settings::kVolMusic, engine::AudioGroup::Music},
                                     {user_settings::kVolInterface, engine::AudioGroup::Interface}};

// What was last said of each key, so a bad value is one line, not one a frame.
engine::Static<std::array<std::string, 3>> s_complaints{};

// The group's enum value is the array index, so the groups in kVolumeKeys must have values from 0
// to 2.
std::string& lastComplaint(engine::AudioGroup g) { return (*s_complaints)[static_cast<std::size_t>(g)]; }

}  // namespace

void applyVolumeSettings(engine::AudioMixer& mixer) {
    for (const VolumeKey& k : kVolumeKeys) {
        float v = user_settings::kVolumeDefault;
        std::string complaint;
        if (engine::Settings::hasKey(k.key)) {
            float f = engine::Settings::getFloat(k.key, std::numeric_limits<float>::quiet_NaN());
            // NaN is the fallback asked of getFloat() and -1000 the one asked of getInt(). When
            // both reads give their fallback, f stays NaN and is reported as not a number.
            if (std::isnan(f)) {
                // A whole number is fine (0 or 1 written as an int); a text is not.
                std::int32_t i = engine::Settings::getInt(k.key, -1000);
                if (i != -1000) f = float(i);
            }
            if (!std::isfinite(f)) {
                complaint = std::string(k.key) + " is not a number: the volume stays at 1";
            } else if (f < 0 || f > 1) {
                v = f < 0 ? 0.0f : 1.0f;
                complaint = std::string(k.key) + " holds " + std::to_string(f) + ", out of 0..1: taken as " +
                            (f < 0 ? "0" : "1");
            } else {
                v = f;
            }
        }
        std::string& said = lastComplaint(k.group);
        if (!complaint.empty() && complaint != said) engine::Log::error(complaint);
        // Stored even when empty, so a value that is corrected and later goes bad again is logged
        // again.
        said = complaint;
        mixer.setVolume(k.group, v);
    }
}

std::unique_ptr<AudioHost> AudioHost::speakers() {
    std::unique_ptr<AudioHost> host(new AudioHost());
    std::string info;
    host->m_output = present::AudioOutput::openDevice(info);
    if (!host->m_output) engine::Log::info("No sound: " + info + "; the game plays silently");
    return host;
}

std::unique_ptr<AudioHost> AudioHost::toFile(const std::filesystem::path& file, std::string& error) {
    std::unique_ptr<AudioHost> host(new AudioHost());
    // The loopback is opened before the file, so a run without one does not truncate an existing
    // file.
    host->m_output = present::AudioOutput::openLoopback(kFileRate, error);
    if (!host->m_output) return nullptr;
    host->m_file.open(file, std::ios::binary | std::ios::trunc);
    if (!host->m_file) {
        error = "cannot write " + file.string();
        return nullptr;
    }
    host->m_path = file;
    host->m_file << engine::wav::header(kFileRate, 2, 0);  // sizes filled in by finish()
    return host;
}

AudioHost::~AudioHost() { finish(); }

void AudioHost::afterFrame(engine::World& world, double frameSeconds) {
    auto& audio = world.subsystem<engine::AudioSystem>();
    applyVolumeSettings(audio.mixer());
    if (!m_output) return;
    m_output->sync(audio);
    if (!m_file.is_open()) return;
    // One frame of silence first: a sound started in the frame that ends at
    // frame time T is then heard T seconds into the file.
    if (m_frames == 0 && m_owed == 0) m_owed = frameSeconds * kFileRate;
    m_owed += frameSeconds * kFileRate;
    // A later frame of 1/144 s owes 333.33 samples: 333 are rendered and the fraction waits in
    // m_owed, so rounding does not pile up into drift.
    auto frames = static_cast<int>(std::floor(m_owed));
    m_owed -= frames;
    m_buffer.clear();
    m_output->render(frames, m_buffer);
    m_file.write(reinterpret_cast<const char*>(m_buffer.data()), std::streamsize(m_buffer.size() * 2));
    m_frames += std::uint64_t(frames);
}

void AudioHost::logPlays(engine::World& world) {
    world.subsystem<engine::AudioSystem>().onPlay = [](const engine::AudioPlay& play) {
        engine::Log::info("Sound " + play.clipName + (play.objectName.empty() ? "" : " from " + play.objectName));
    };
}

void AudioHost::setFocused(bool focused) {
    if (m_output) m_output->setMuted(!focused);
}

std::optional<std::string> AudioHost::finish() {
    // A speaker host has no open file and a repeated call finds m_finished set. Both return no
    // error, so just the first call can report a failure.
    if (m_finished || !m_file.is_open()) return std::nullopt;
    m_finished = true;
    // A WAV holds at most 4 GiB of samples: 6 hours of this mix.
    auto frames = static_cast<std::uint32_t>(std::min<std::uint64_t>(m_frames, 0xffffffffu / 4 - 16));
    // This overwrites the header written by toFile(), so both must have the same length or samples
    // would be damaged.
    m_file.seekp(0);
    m_file << engine::wav::header(kFileRate, 2, frames);
    m_file.close();
    // Stream errors stick, so a write that failed in an earlier afterFrame() also shows up here.
    if (m_file.fail()) return "could not write " + m_path.string();
    return std::nullopt;
}

}  // namespace app

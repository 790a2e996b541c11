/*
 * Plays the engine's audio voices through OpenAL, either on a real device or on a loopback device
 * whose mix is fetched as 16-bit samples. Both open functions build an Impl, which owns device,
 * context, sources and buffers, so an early return on failure cleans up through its destructor.
 * After that, sync is called repeatedly to mirror the engine's voice list onto a fixed pool of
 * sources. Clip samples are uploaded on first use and shared between voices through a cache. On a
 * loopback device, render pulls the mixed sound out.
 */
#include "present/audio_output.h"

#include <AL/al.h>
#include <AL/alc.h>
// The page's OpenAL (emscripten's, on Web Audio) has no extensions header and
// no loopback device: it only plays.
#if __has_include(<AL/alext.h>)
#include <AL/alext.h>
#define VANTORO_AL_LOOPBACK 1
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>
#ifndef __EMSCRIPTEN__
#include <fcntl.h>
#include <unistd.h>
#endif
#include <unordered_map>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_system.h"

namespace present {

namespace {

// A few more than the engine's cap: a source let go this frame may still be
// stopping while its slot's successor starts.
constexpr int kSources = engine::AudioSystem::kDefaultMaxVoices + 8;

}  // namespace

struct AudioOutput::Impl {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
#ifdef VANTORO_AL_LOOPBACK
    LPALCRENDERSAMPLESSOFT renderSamples = nullptr;
    std::vector<float> mixed;
#endif

    // One OpenAL source and the voice it plays. Since 0 marks a free slot, voice ids must be
    // nonzero. seen is scratch state for a single sync, and paused remembers what the source was
    // last told, so pause and play are sent only on a change.
    struct Slot {
        ALuint source = 0;
        std::uint64_t voice = 0;  // 0: free
        bool paused = false;
        bool seen = false;
    };
    std::vector<Slot> slots;
    // The weak pointer lets a clip die while its samples are still cached, and tells a live clip
    // from a new one allocated at the same address.
    struct Buffer {
        std::weak_ptr<const engine::AudioClip> clip;
        ALuint buffer = 0;
    };
    std::unordered_map<const engine::AudioClip*, Buffer> buffers;
    // Holds indices into slots, which stay valid because the vector no longer grows once start has
    // returned.
    std::unordered_map<std::uint64_t, std::size_t> slotOfVoice;
    int syncs = 0;

    // Order matters: OpenAL refuses to delete a buffer still attached to a source, so the sources
    // go first. The context must stay current for those calls, and is released before it is
    // destroyed; the device closes last.
    ~Impl() {
        if (context) {
            for (Slot& s : slots) {
                alSourceStop(s.source);
                alSourcei(s.source, AL_BUFFER, 0);
                alDeleteSources(1, &s.source);
            }
            for (auto& [clip, b] : buffers) alDeleteBuffers(1, &b.buffer);
            alcMakeContextCurrent(nullptr);
            alcDestroyContext(context);
        }
        if (device) alcCloseDevice(device);
    }

    bool start(std::string& error) {
        alcMakeContextCurrent(context);
        // The engine fades by distance itself; OpenAL only pans.
        alDistanceModel(AL_NONE);
        for (int i = 0; i < kSources; ++i) {
            Slot s;
            // Errors stay pending until read, so an old one is cleared here or it would pass for a
            // failure of alGenSources. Running out of sources early is accepted: the pool is just
            // smaller, and only an empty one fails.
            alGetError();
            alGenSources(1, &s.source);
            if (alGetError() != AL_NO_ERROR) break;
            // Positions are relative to the listener, so sync can pass a voice's direction as its
            // position.
            alSourcei(s.source, AL_SOURCE_RELATIVE, AL_TRUE);
            alSourcef(s.source, AL_ROLLOFF_FACTOR, 0);
            slots.push_back(s);
        }
        if (slots.empty()) {
            error = "OpenAL gave no sources";
            return false;
        }
        return true;
    }

    // Returns the cached buffer of a clip, uploading its samples the first time. On failure it
    // returns 0, which is never a real buffer name; nothing is cached then, so a later sync tries
    // again.
    ALuint bufferFor(const std::shared_ptr<const engine::AudioClip>& clip) {
        auto it = buffers.find(clip.get());
        if (it != buffers.end() && it->second.clip.lock() == clip) return it->second.buffer;
        if (it != buffers.end()) {  // an old clip's address, reused
            alDeleteBuffers(1, &it->second.buffer);
            buffers.erase(it);
        }
        ALuint b = 0;
        alGetError();
        alGenBuffers(1, &b);
        if (alGetError() != AL_NO_ERROR) return 0;
        const auto& samples = clip->samples();
        alBufferData(b, clip->channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, samples.data(),
                     ALsizei(samples.size() * sizeof(std::int16_t)), clip->sampleRate());
        if (alGetError() != AL_NO_ERROR) {
            alDeleteBuffers(1, &b);
            return 0;
        }
        buffers[clip.get()] = {clip, b};
        return b;
    }

    // Frees a slot for another voice. Detaching the buffer lets it be deleted later, and the map
    // entry has to go before s.voice, its key, is zeroed.
    void release(Slot& s) {
        alSourceStop(s.source);
        alSourcei(s.source, AL_BUFFER, 0);
        slotOfVoice.erase(s.voice);
        s.voice = 0;
        s.paused = false;
    }

    // Buffers of clips nobody holds any more (a reloaded --content folder).
    void dropUnusedBuffers() {
        for (auto it = buffers.begin(); it != buffers.end();) {
            if (it->second.clip.expired()) {
                alDeleteBuffers(1, &it->second.buffer);
                it = buffers.erase(it);
            } else {
                ++it;
            }
        }
    }
};

AudioOutput::AudioOutput(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
// Defined here because unique_ptr needs the complete Impl to delete it.
AudioOutput::~AudioOutput() = default;

std::unique_ptr<AudioOutput> AudioOutput::openDevice(std::string& info) {
    auto impl = std::make_unique<Impl>();
#ifndef __EMSCRIPTEN__
    // ALSA writes its search for a sound card to stderr, line after line; a
    // machine without one only hears about it once, from us.
    std::fflush(stderr);
    // Keeps a copy of the real stderr so it can be put back once the device is open. The flushes
    // on both sides send text already buffered to the stream that was in place when it was
    // written.
    int savedStderr = dup(2);
    if (int quiet = open("/dev/null", O_WRONLY); quiet >= 0) {
        dup2(quiet, 2);
        close(quiet);
    }
    impl->device = alcOpenDevice(nullptr);
    std::fflush(stderr);
    if (savedStderr >= 0) {
        dup2(savedStderr, 2);
        close(savedStderr);
    }
#else
    impl->device = alcOpenDevice(nullptr);
#endif
    if (!impl->device) {
        info = "no audio device could be opened";
        return nullptr;
    }
    impl->context = alcCreateContext(impl->device, nullptr);
    if (!impl->context) {
        info = "the audio device refused a context";
        return nullptr;
    }
    if (!impl->start(info)) return nullptr;
    std::unique_ptr<AudioOutput> out(new AudioOutput(std::move(impl)));
    ALCint rate = 0;
    alcGetIntegerv(out->m_impl->device, ALC_FREQUENCY, 1, &rate);
    out->m_rate = rate;
    const ALCchar* name = alcGetString(out->m_impl->device, ALC_DEVICE_SPECIFIER);
    out->m_deviceName = name ? name : "";
    return out;
}

std::unique_ptr<AudioOutput> AudioOutput::openLoopback(int sampleRate, std::string& error) {
#ifndef VANTORO_AL_LOOPBACK
    (void)sampleRate;
    error = "this OpenAL has no loopback device (ALC_SOFT_loopback)";
    return nullptr;
#else
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
        error = "this OpenAL has no loopback device (ALC_SOFT_loopback)";
        return nullptr;
    }
    // Extension functions are not linked directly but looked up by name at run time, and a null
    // result means the library lacks them.
    auto openLoop = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto supported =
        reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
    auto impl = std::make_unique<Impl>();
    impl->renderSamples = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!openLoop || !supported || !impl->renderSamples) {
        error = "this OpenAL lacks the loopback functions";
        return nullptr;
    }
    impl->device = openLoop(nullptr);
    if (!impl->device) {
        error = "the loopback device could not be opened";
        return nullptr;
    }
    // Floats, turned into 16-bit samples here: OpenAL dithers what it writes as
    // 16-bit, and silence must come out as zeros, the same in every run.
    if (!supported(impl->device, sampleRate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT)) {
        error = "the loopback device cannot mix stereo floats at " + std::to_string(sampleRate) + " Hz";
        return nullptr;
    }
    // Pairs of name and value, ended by 0. The format has to match what render expects: two
    // interleaved floats per frame.
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY, sampleRate, ALC_HRTF_SOFT, ALC_FALSE, 0};
    impl->context = alcCreateContext(impl->device, attributes);
    if (!impl->context) {
        error = "the loopback device refused a context";
        return nullptr;
    }
    if (!impl->start(error)) return nullptr;
    std::unique_ptr<AudioOutput> out(new AudioOutput(std::move(impl)));
    out->m_rate = sampleRate;
    out->m_deviceName = "loopback";
    return out;
#endif
}

// Voices that are inaudible, have no samples or have left the list are not marked seen, so the
// last pass frees their sources. A voice that becomes audible again gets a new source, started at
// its current clipTime rather than at the beginning.
void AudioOutput::sync(const engine::AudioSystem& audio) {
    Impl& m = *m_impl;
    for (auto& s : m.slots) s.seen = false;
    for (const engine::AudioVoice& v : audio.voices()) {
        auto found = m.slotOfVoice.find(v.id);
        bool wanted = v.audible && !v.clip->samples().empty();
        if (!wanted) continue;
        Impl::Slot* slot = nullptr;
        bool fresh = false;
        if (found != m.slotOfVoice.end()) {
            slot = &m.slots[found->second];
        } else {
            auto free = std::find_if(m.slots.begin(), m.slots.end(), [](const Impl::Slot& s) { return s.voice == 0; });
            // With no free source the voice stays silent for now and is tried again at the next
            // sync, joining at the clipTime it has by then.
            if (free == m.slots.end()) continue;
            ALuint buffer = m.bufferFor(v.clip);
            if (!buffer) continue;
            slot = &*free;
            slot->voice = v.id;
            m.slotOfVoice[v.id] = std::size_t(free - m.slots.begin());
            alSourcei(slot->source, AL_BUFFER, ALint(buffer));
            alSourcei(slot->source, AL_LOOPING, v.loop ? AL_TRUE : AL_FALSE);
            alSourcef(slot->source, AL_SEC_OFFSET, float(v.clipTime));
            fresh = true;
        }
        slot->seen = true;
        alSourcef(slot->source, AL_GAIN, v.gain);
        alSourcef(slot->source, AL_PITCH, v.pitch);
        // Ours: x right, y up, z ahead. OpenAL's listener looks down -z.
        alSource3f(slot->source, AL_POSITION, v.direction.x, v.direction.y, -v.direction.z);
        if (fresh) {
            if (v.paused) {
                alSourcePause(slot->source);  // from the initial state: held at its offset
            } else {
                alSourcePlay(slot->source);
            }
            slot->paused = v.paused;
        } else if (v.paused != slot->paused) {
            if (v.paused)
                alSourcePause(slot->source);
            else
                alSourcePlay(slot->source);
            slot->paused = v.paused;
        }
    }
    // Runs after the loop, so a source freed here can be taken by a new voice only from the next
    // sync on.
    for (auto& s : m.slots)
        if (s.voice && !s.seen) m.release(s);
    // Every 600th call is enough for this, and it follows the releases so that sources let go
    // above no longer hold their buffers.
    if (++m.syncs % 600 == 0) m.dropUnusedBuffers();
}

void AudioOutput::setMuted(bool muted) {
    m_muted = muted;
    alcMakeContextCurrent(m_impl->context);
    alListenerf(AL_GAIN, muted ? 0.0f : 1.0f);
}

// Appends `frames` stereo frames to `out`, two samples each, keeping what it already holds.
// Without a loopback device, or with a count of 0 or less, `out` stays as it was.
void AudioOutput::render(int frames, std::vector<std::int16_t>& out) {
#ifdef VANTORO_AL_LOOPBACK
    if (!m_impl->renderSamples || frames <= 0) return;
    m_impl->mixed.resize(std::size_t(frames) * 2);
    m_impl->renderSamples(m_impl->device, m_impl->mixed.data(), frames);
    std::size_t at = out.size();
    out.resize(at + m_impl->mixed.size());
    for (std::size_t i = 0; i < m_impl->mixed.size(); ++i) {
        // Clamping first keeps loud mixes from wrapping around in 16 bits: 1.7 becomes 32767 and
        // -1.7 becomes -32767. Halves round away from zero, so 0.5 gives 16383.5 and then 16384.
        float v = std::clamp(m_impl->mixed[i], -1.0f, 1.0f) * 32767.0f;
        out[at + i] = std::int16_t(std::lround(v));
    }
#else
    (void)frames;
    (void)out;
#endif
}

// Paused voices count too, since they keep their source.
int AudioOutput::sourcesInUse() const {
    return int(std::count_if(m_impl->slots.begin(), m_impl->slots.end(), [](const Impl::Slot& s) { return s.voice; }));
}

}  // namespace present

/*
 * Decodes the game's sounds into audio clips, from the embedded files or from the "sounds" folder
 * under the content directory, and adds them to an asset table. Both registerSoundAssets and
 * soundNames go through load(), which fills one process-wide cache and refills it only after a
 * clear or a change of source.
 */
#include "content/sound_assets.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "content/content_files.h"
#include "content/embedded_files.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/log.h"

namespace content {

namespace fs = std::filesystem;

namespace {

struct Loaded {
    // Kept apart from `clips`, so that a load that found no sound still counts as done and is not
    // repeated.
    bool done = false;
    fs::path from;  // the folder they came from; empty: the embedded ones
    std::map<std::string, std::shared_ptr<const engine::AudioClip>> clips;
};

Loaded& loaded() {
    static Loaded l;
    return l;
}

constexpr std::uintmax_t kLargestSound = 64u * 1024 * 1024;

bool isSound(const fs::path& p) { return p.extension() == ".wav" || p.extension() == ".ogg"; }

// name → (file, bytes), the .ogg over the .wav of the same name.
std::map<std::string, std::pair<std::string, std::string>> soundFiles() {
    std::map<std::string, std::pair<std::string, std::string>> files;
    // An .ogg already held stays, and anything else is replaced. The .ogg therefore wins whichever
    // order the directory lists the two files in.
    auto take = [&](const std::string& path, std::string bytes) {
        fs::path p(path);
        std::string name = p.stem().string();
        auto it = files.find(name);
        if (it != files.end() && fs::path(it->second.first).extension() == ".ogg") return;
        files[name] = {path, std::move(bytes)};
    };
    if (embedded()) {
        for (const EmbeddedFile& f : embeddedSoundFiles()) take(f.path, std::string(f.text()));
        return files;
    }
    // The error-code overloads keep a missing folder from throwing: the loop does not start and
    // the result is empty.
    std::error_code ec;
    fs::path dir = dataDir() / "sounds";
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec) || !isSound(it->path())) continue;
        // The same cap as every content file: a sound is no reason to read without end.
        if (auto size = it->file_size(ec); ec || size > kLargestSound) {
            engine::Log::error("sounds/" + it->path().filename().string() + " is larger than 64 MB: not loaded");
            continue;
        }
        std::ifstream in(it->path(), std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        take("sounds/" + it->path().filename().string(), bytes.str());
    }
    return files;
}

void load() {
    Loaded& l = loaded();
    fs::path from = embedded() ? fs::path() : dataDir();
    if (l.done && l.from == from) return;
    // `done` is set before decoding, so files that fail are reported once and not tried again on
    // each call.
    l = {};
    l.done = true;
    l.from = from;
    for (auto& [name, file] : soundFiles()) {
        std::string error;
        auto clip = engine::AudioClip::decode(name, file.second, error);
        if (!clip) {
            engine::Log::error(file.first + ": " + error);
            continue;
        }
        l.clips[name] = std::move(clip);
    }
}

}  // namespace

void registerSoundAssets(engine::AssetTable& assets) {
    load();
    for (const auto& [name, clip] : loaded().clips)
        if (!assets.find<engine::AudioClip>(name)) assets.add<engine::AudioClip>(name, clip);
}

std::vector<std::string> soundNames() {
    load();
    std::vector<std::string> names;
    // The map iterates in key order, which is what sorts the names.
    for (const auto& [name, clip] : loaded().clips) names.push_back(name);
    return names;
}

void clearSoundCache() { loaded() = {}; }

}  // namespace content

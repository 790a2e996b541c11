// The game's sounds as shipped: every recipe's WAV is what the synthesiser
// makes of it, every sound the game plays is there and decodes, and they all
// fit in the size the binary and the page allow.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "content/embedded_files.h"
#include "content/sound_assets.h"
#include "content/sound_synth.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/wav_file.h"
#include "engine/core/asset_table.h"
#include "tests/support/engine_test.h"

namespace {

namespace fs = std::filesystem;

// Compares three forms of the game's sounds: the recipes, the WAV files made from them and the
// copies embedded in the binary. The first test makes each recipe again and holds it against its
// WAV, the second holds embedded sizes against the files on disk, and the third registers the
// sounds and looks them up by name as clips. The name without its extension ties a recipe to its
// WAV.
const fs::path kData = VANTORO_SOURCE_CONTENT_DIR;
// parent_path drops the last part of the path, so the directory must be given without a trailing
// slash; with one, this would point inside the content directory instead of beside it.
const fs::path kRecipes = kData.parent_path() / "sounds";

std::string readFile(const fs::path& f) {
    // Binary, so that no line-ending translation alters WAV bytes. A file that does not open reads
    // as an empty string.
    std::ifstream in(f, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(SoundsContent, EveryRecipesWavIsWhatTheSynthesiserMakesOfIt) {
    int recipes = 0;
    for (const auto& entry : fs::directory_iterator(kRecipes)) {
        if (entry.path().extension() != ".sfx") continue;
        ++recipes;
        std::string name = entry.path().stem().string(), error;
        auto made = content::synthesise(readFile(entry.path()), error);
        ASSERT_TRUE(made) << name << ": " << error;
        fs::path wav = kData / "sounds" / (name + ".wav");
        ASSERT_TRUE(fs::exists(wav)) << name << ": run tools/content/make_sounds.sh";
        auto shipped = engine::wav::read(readFile(wav), error);
        ASSERT_TRUE(shipped) << name << ": " << error;
        // Must stop the test on a mismatch: the loop below indexes both sample arrays by the
        // length of the made one.
        ASSERT_EQ(shipped->samples.size(), made->samples.size()) << name << ": run tools/content/make_sounds.sh";
        // Bit for bit on this machine; a sample's step of rounding elsewhere is fine.
        int worst = 0;
        for (std::size_t i = 0; i < made->samples.size(); ++i)
            worst = std::max(worst, std::abs(int(made->samples[i]) - int(shipped->samples[i])));
        EXPECT_LE(worst, 2) << name << " differs from its recipe: run tools/content/make_sounds.sh";
    }
    // Without a lower bound, a folder holding no recipes would pass with nothing compared.
    EXPECT_GE(recipes, 40);
}

TEST(SoundsContent, TheSoundsFitInEightMegabytesEmbeddedAsOnDisk) {
    std::size_t bytes = 0, files = 0;
    for (const content::EmbeddedFile& f : content::embeddedSoundFiles()) {
        bytes += f.size;
        ++files;
        fs::path onDisk = kData / f.path;
        // Compares sizes, not contents; file_size throws when the file is absent, which also fails
        // the test.
        EXPECT_EQ(fs::file_size(onDisk), f.size) << f.path << " is not what is embedded";
    }
    EXPECT_GE(files, 40u);
    EXPECT_LE(bytes, 8u * 1024 * 1024);
}

class SoundsLoaded : public testing_support::EngineTest {};

TEST_F(SoundsLoaded, EverySoundTheGamePlaysIsAClipWithSamples) {
    // The names the code and the content play (kits, game, pages, music).
    const char* played[] = {
        "pistol_shot", "rifle_shot", "reload", "empty_click", "impact_wall", "impact_car", "impact_body",
        "footstep", "hero_hurt", "hero_death", "enemy_alert", "enemy_death",
        "snow_cast", "snow_loop", "snow_end", "fire_cast", "fire_loop", "fire_end",
        "spikes_cast", "spikes_loop", "spikes_end", "hurricane_cast", "hurricane_loop", "hurricane_end",
        "blast_cast", "blast_explosion", "blast_loop", "blast_end",
        "ice_freeze", "fire_burn", "whirl", "firework_launch", "firework_burst",
        "car_engine", "car_horn", "car_brake", "car_crash", "crowd_murmur", "scream_a", "scream_b", "scream_c",
        "ui_tap", "toast", "coins", "star_tap", "music_menu", "music_mission"};
    // Has to come before the lookups, which find only what is in the global asset table.
    content::registerSoundAssets();
    std::set<std::string> names;
    for (const auto& n : content::soundNames()) names.insert(n);
    for (const char* name : played) {
        auto clip = engine::AssetTable::global().find<engine::AudioClip>(name);
        ASSERT_TRUE(clip) << name;
        EXPECT_GT(clip->frames(), 0u) << name;
        EXPECT_TRUE(names.count(name)) << name;
    }
    // An error logged on the way fails the test even when each listed name was found.
    for (const auto& line : log.lines()) EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
}

}  // namespace

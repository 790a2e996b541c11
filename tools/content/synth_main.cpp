// vantoro_synth RECIPE… --out DIR: writes DIR/NAME.wav for each recipe NAME.sfx
// (tools/content/make_sounds.sh runs it over content/sounds/). Exit 1 when a
// recipe is wrong (its file and line are named), 2 on a usage error.

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "content/sound_synth.h"
#include "engine/audio/wav_file.h"

int main(int argc, char** argv) {
    std::vector<std::filesystem::path> recipes;
    std::filesystem::path out;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--out" && i + 1 < argc) out = argv[++i];
        else recipes.emplace_back(a);
    }
    if (out.empty() || recipes.empty()) {
        std::cerr << "usage: vantoro_synth RECIPE.sfx… --out DIR\n";
        return 2;
    }
    int failed = 0;
    for (const auto& recipe : recipes) {
        std::ifstream in(recipe);
        if (!in) {
            std::cerr << recipe.string() << ": cannot read\n";
            ++failed;
            continue;
        }
        std::stringstream text;
        text << in.rdbuf();
        std::string error;
        auto sound = content::synthesise(text.str(), error);
        if (!sound) {
            std::cerr << recipe.string() << ": " << error << "\n";
            ++failed;
            continue;
        }
        std::filesystem::path file = out / (recipe.stem().string() + ".wav");
        std::ofstream wav(file, std::ios::binary);
        wav << engine::wav::encode({sound->samples, sound->sampleRate, 1});
        if (!wav) {
            std::cerr << file.string() << ": cannot write\n";
            ++failed;
        }
    }
    return failed ? 1 : 0;
}

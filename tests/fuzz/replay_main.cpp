// Replays seed corpora through the fuzz entry points:
//   vantoro_fuzz_replay TARGET FILE_OR_FOLDER...
// Exits 0 when every input ran, 1 when a target is unknown or an input is
// missing; a fault in a target ends the process as it would end the fuzzer.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "tests/fuzz/fuzz_target.h"

namespace fuzz {

namespace {
// Keeps a table from target name to entry point, filled by registrations made during static
// initialisation, from which main picks one entry and runs it over the given files and folders.
// The table is a static inside a function so that it exists at the first registration, whichever
// source file is initialised first. Inputs run one after another in the same process, and the
// first one that cannot be read ends the run.
std::map<std::string, Entry, std::less<>>& targets() {
    static std::map<std::string, Entry, std::less<>> t;
    return t;
}
}  // namespace

// A name registered twice keeps its first entry, since emplace does not overwrite. The result
// exists so that a static bool can be initialised by the call.
bool registerTarget(std::string_view name, Entry entry) {
    targets().emplace(std::string(name), entry);
    return true;
}

}  // namespace fuzz

namespace {

// False means only that the file could not be opened. The entry's return value is ignored, because
// a target reports a fault by ending the process.
bool replayFile(fuzz::Entry entry, const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::cerr << "cannot read " << file << "\n";
        return false;
    }
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    entry(bytes.data(), bytes.size());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: vantoro_fuzz_replay TARGET FILE_OR_FOLDER...\ntargets:";
        for (const auto& [name, entry] : fuzz::targets()) std::cerr << " " << name;
        std::cerr << "\n";
        return 1;
    }
    auto it = fuzz::targets().find(std::string_view(argv[1]));
    if (it == fuzz::targets().end()) {
        std::cerr << "unknown fuzz target " << argv[1] << "\n";
        return 1;
    }
    int replayed = 0;
    for (int i = 2; i < argc; ++i) {
        std::filesystem::path path(argv[i]);
        // With an error code these checks return false instead of throwing, so a path that cannot
        // be examined ends in the "no such input" branch.
        std::error_code ec;
        if (std::filesystem::is_directory(path, ec)) {
            std::vector<std::filesystem::path> files;
            for (const auto& e : std::filesystem::directory_iterator(path))
                if (e.is_regular_file()) files.push_back(e.path());
            // Directory iteration has no specified order, so sorting makes runs repeatable and a
            // crash easy to place.
            std::sort(files.begin(), files.end());
            for (const auto& f : files) {
                if (!replayFile(it->second, f)) return 1;
                ++replayed;
            }
        } else if (std::filesystem::exists(path, ec)) {
            if (!replayFile(it->second, path)) return 1;
            ++replayed;
        } else {
            std::cerr << "no such input " << path << "\n";
            return 1;
        }
    }
    std::cout << argv[1] << ": " << replayed << " inputs replayed\n";
    return 0;
}

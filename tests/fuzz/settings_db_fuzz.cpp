// A settings.db file as it may be found in the data folder: opened by the
// store, read whole, written to, reopened. A file it cannot read is moved
// aside; nothing may crash and a store it opens must take writes.

#include <cstdio>
#include <filesystem>
#include <iterator>
#include <fstream>
#include <string>

#include "engine/store/settings_store.h"
#include "tests/fuzz/fuzz_target.h"

namespace {

int fuzzSettingsDb(const std::uint8_t* data, std::size_t size) {
    static const fuzz::ScratchDir scratch("settings");
    const std::filesystem::path dir = scratch.path() / "data";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    {
        std::ofstream out(dir / engine::SettingsStore::kFileName, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    std::string error;
    {
        auto store = engine::SettingsStore::open(dir, error);
        // The folder is fine, so only the file can be at fault: it must be
        // moved aside, never stop the game.
        if (!store) {
            std::fprintf(stderr, "settings store refused: %s\n", error.c_str());
            __builtin_trap();
        }
        for (const auto& entry : store->entries()) (void)store->hasKey(entry.key);
        if (!store->setInt("LU1", 100) || !store->setString("oldDate", "-8584748938219193144")) __builtin_trap();
    }
    // What was moved aside is kept byte for byte.
    const auto aside = dir / "settings.db.unreadable-1";
    if (std::filesystem::exists(aside)) {
        std::ifstream in(aside, std::ios::binary);
        std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (kept != std::string_view(reinterpret_cast<const char*>(data), size)) __builtin_trap();
    }
    auto again = engine::SettingsStore::open(dir, error);
    if (!again || again->getInt("LU1") != 100) __builtin_trap();  // an acknowledged write was lost
    return 0;
}

}  // namespace

VANTORO_FUZZ_TARGET(settings_db, fuzzSettingsDb)

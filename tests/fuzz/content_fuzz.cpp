// A content file (a scene or a template) read from a --content folder:
// parsed and packed, component fields converted through the property registry.

#include <filesystem>
#include <fstream>
#include <string>

#include "content/content_files.h"
#include "content/library.h"
#include "engine/core/log.h"
#include "game/m_game_manager.h"
#include "tests/fuzz/fuzz_target.h"

namespace {

int fuzzContent(const std::uint8_t* data, std::size_t size) {
    static const fuzz::ScratchDir scratch("content");
    static const std::filesystem::path dir = [] {
        auto d = scratch.path();
        std::filesystem::create_directories(d / "templates");
        M_GameManager::linkSceneClasses();
        content::setDataDir(d);
        return d;
    }();
    std::string_view text = fuzz::text(data, size);
    for (const char* name : {"scene.json", "templates/Fuzzed.json"}) {
        std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    content::clearContentCache();
    std::string error;
    auto tree = content::loadTree("scene.json", error);
    if (!tree && error.empty()) __builtin_trap();  // a refusal always says why
    auto made = content::loadTemplate("Fuzzed", error);
    (void)made;
    return 0;
}

}  // namespace

VANTORO_FUZZ_TARGET(content, fuzzContent)

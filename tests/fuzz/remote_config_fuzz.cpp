// A remote configuration as a server would send it: parsed like a fetch, then
// walked into the live settings and checked by `vantoro config check`.

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "app/config_check.h"
#include "engine/core/statics.h"
#include "kits/backend/remote_config.h"
#include "tests/fuzz/fuzz_target.h"

namespace {

int fuzzRemoteConfig(const std::uint8_t* data, std::size_t size) {
    engine::Statics::resetAll();  // every walk starts from the compiled-in settings
    std::string_view text = fuzz::text(data, size);
    std::map<std::string, std::string> values;
    std::string reason;
    if (kits::backend::RemoteConfig::parse(text, values, reason)) {
        app::ConfigCheck check = app::checkRemoteValues(values);
        (void)check;
    }
    // The command reads a file, as the checker does for live-ops people.
    static const fuzz::ScratchDir scratch("config");
    const std::filesystem::path file = scratch.path() / "remote.json";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    std::ostringstream out, err;
    engine::Statics::resetAll();
    app::runConfigCommand({"check", file.string()}, out, err);
    return 0;
}

}  // namespace

VANTORO_FUZZ_TARGET(remote_config, fuzzRemoteConfig)

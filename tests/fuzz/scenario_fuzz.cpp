// A scenario script: the whole text is parsed before anything runs, so the
// parser alone meets whatever a tester writes.

#include <string>

#include "app/scenario.h"
#include "tests/fuzz/fuzz_target.h"

namespace {

int fuzzScenario(const std::uint8_t* data, std::size_t size) {
    app::ParsedScript script = app::parseScript(std::string(fuzz::text(data, size)));
    if (!script.error.empty() && !script.error.starts_with("line ")) __builtin_trap();
    return 0;
}

}  // namespace

VANTORO_FUZZ_TARGET(scenario, fuzzScenario)

#pragma once
// One fuzz entry point per outside input. Built with clang and
// -fsanitize=fuzzer (VANTORO_FUZZ) each target file is a libFuzzer program;
// in the ordinary build the same entry points register with the replay
// program, which runs them over their seed corpus as regression tests.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace fuzz {

using Entry = int (*)(const std::uint8_t* data, std::size_t size);

/// Registers an entry point under its target name (replay build only).
bool registerTarget(std::string_view name, Entry entry);

inline std::string_view text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

}  // namespace fuzz

#ifdef VANTORO_LIBFUZZER
#define VANTORO_FUZZ_TARGET(name, entry)                                                       \
    extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {        \
        return entry(data, size);                                                              \
    }
#else
#define VANTORO_FUZZ_TARGET(name, entry) \
    [[maybe_unused]] static const bool fuzzRegistered_##name = ::fuzz::registerTarget(#name, entry);
#endif

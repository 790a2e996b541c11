#pragma once
// One fuzz entry point per outside input. Built with clang and
// -fsanitize=fuzzer (VANTORO_FUZZ) each target file is a libFuzzer program;
// in the ordinary build the same entry points register with the replay
// program, which runs them over their seed corpus as regression tests.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace fuzz {

using Entry = int (*)(const std::uint8_t* data, std::size_t size);

/// Registers an entry point under its target name (replay build only).
bool registerTarget(std::string_view name, Entry entry);

/// A folder of this process's own for files a target writes, removed at exit.
/// On /dev/shm when there is one: targets that write files run faster there.
class ScratchDir {
public:
    explicit ScratchDir(std::string_view name) {
        std::filesystem::path base = std::filesystem::is_directory("/dev/shm") ? std::filesystem::path("/dev/shm")
                                                                               : std::filesystem::temp_directory_path();
        m_path = base / ("vantoro-fuzz-" + std::string(name) + "-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_path);
    }
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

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

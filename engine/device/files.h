#pragma once
// Files the game reads or appends to that someone else may have put there
// (content folders, remote-configuration files, logs it appends to). They are
// opened without blocking and only a regular file is used: a FIFO would hang
// the game at the first read or write, a device such as /dev/zero would grow
// a read without end.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace engine::files {

/// Reads the whole of `path` into `out` when it is a regular file of at most
/// `maxBytes`. Otherwise false, `out` untouched and `reason` like
/// "\"/x/y\" is not a regular file" or "\"/x/y\" is larger than 67108864 bytes".
bool readRegular(const std::filesystem::path& path, std::size_t maxBytes, std::string& out, std::string& reason);

/// Opens `path` to append to (made, mode 0644, when absent) when it is or
/// becomes a regular file; the descriptor is blocking again once checked and
/// closes on exec. -1 with `reason` otherwise.
int openForAppend(const std::filesystem::path& path, std::string& reason);

/// Appends `text` whole to `path` (opened as openForAppend does, closed after).
bool append(const std::filesystem::path& path, std::string_view text, std::string& reason);

}  // namespace engine::files

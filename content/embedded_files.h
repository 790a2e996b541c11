#pragma once
// The files of content/data, embedded in the binary at build time
// (content/embed.cmake writes their bytes into a generated source).

#include <cstddef>
#include <span>
#include <string_view>

namespace content {

struct EmbeddedFile {
    const char* path;  ///< relative to content/data, '/'-separated: "templates/enemy.json"
    const unsigned char* data;
    std::size_t size;
    std::string_view text() const { return {reinterpret_cast<const char*>(data), size}; }
};

/// Every embedded file, sorted by path.
std::span<const EmbeddedFile> embeddedFiles();
/// The embedded sounds (sounds/*.wav and *.ogg), sorted by path; apart from
/// the rest so that a scene edit does not rebuild them.
std::span<const EmbeddedFile> embeddedSoundFiles();

}  // namespace content

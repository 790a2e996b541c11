/*
 * Serves content by relative path from one of two sources, picked on each call by whether the
 * shared folder path is empty. Reads check the path's text first, whichever source is active, then
 * either scan the embedded table for an exact match or read the file from disk again. Listing
 * yields names in the form that reading accepts. Changing the folder therefore takes effect at the
 * next call, with nothing cached here.
 */
#include "content/content_files.h"

#include "content/packer.h"
#include "engine/device/files.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "content/embedded_files.h"
#include "engine/core/statics.h"

namespace content {

namespace fs = std::filesystem;

namespace {
engine::Static<fs::path> s_dataDir{};

// Judges the text alone, without touching the disk. A ".." is refused only as a whole path part:
// "a..b.json" passes, while "templates/../x.json" fails even though it would stay inside.
bool safeRelative(std::string_view relative) {
    if (relative.empty() || relative.front() == '/' || relative.find('\\') != std::string_view::npos ||
        relative.find('\0') != std::string_view::npos)
        return false;
    for (const auto& part : fs::path(relative))
        if (part == "..") return false;
    return true;
}
}  // namespace

fs::path dataDir() { return s_dataDir; }
void setDataDir(fs::path dir) { s_dataDir = std::move(dir); }
bool embedded() { return s_dataDir->empty(); }

bool readContentFile(std::string_view relative, std::string& text, std::string& error) {
    if (!safeRelative(relative)) {
        error = "Cannot read " + std::string(relative) + ": not a path inside the content folder";
        return false;
    }
    if (embedded()) {
        for (const EmbeddedFile& f : embeddedFiles())
            if (f.path == relative) {
                text.assign(f.text());
                return true;
            }
        error = "Cannot read " + std::string(relative) + ": no such content file";
        return false;
    }
    fs::path file = *s_dataDir / fs::path(relative);
    // A folder from a designer or a modder: a FIFO, /dev/zero or a huge file
    // must not hang the game or eat the machine's memory.
    std::string reason;
    if (!engine::files::readRegular(file, kMaxContentFileBytes, text, reason)) {
        std::error_code ec;
        // symlink_status does not follow links, so a dangling link counts as present and its
        // reason is reported; an absent file gets the short message.
        error = fs::exists(fs::symlink_status(file, ec)) ? "Cannot read " + file.string() + ": " + reason
                                                        : "Cannot read " + file.string();
        return false;
    }
    return true;
}

std::vector<std::string> contentFiles() {
    std::vector<std::string> out;
    if (embedded()) {
        for (const EmbeddedFile& f : embeddedFiles()) out.emplace_back(f.path);
        return out;
    }
    std::error_code ec;
    // The error_code forms keep the walk from throwing; a missing folder gives an empty list.
    // Extensions are compared case-sensitively, so "A.JSON" is left out.
    for (fs::recursive_directory_iterator it(*s_dataDir, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec) &&
            (it->path().extension() == ".json" || it->path().extension() == ".glb" || it->path().extension() == ".gltf"))
            out.push_back(it->path().lexically_relative(*s_dataDir).generic_string());
    // Directory iteration has no specified order.
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace content

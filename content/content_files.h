#pragma once
// Where content files come from: the files embedded in the binary, or a folder
// given with --content while editing. Paths are relative to content/data and
// '/'-separated ("loading_scene.json", "templates/enemy.json").

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace content {

/// The folder content is read from; empty (the default) for the embedded files.
std::filesystem::path dataDir();
/// Reads content from `dir` instead of the embedded files; an empty path goes back to them.
void setDataDir(std::filesystem::path dir);
/// True while content comes from the embedded files.
bool embedded();

/// Reads one content file; false with a reason ("Cannot read …") when it is absent or unreadable.
/// Paths that climb out of the content folder ("..", absolute paths) are refused.
bool readContentFile(std::string_view relative, std::string& text, std::string& error);
/// Every content file (.json, and the .glb/.gltf models), sorted, from the current source (embedded or folder).
std::vector<std::string> contentFiles();

}  // namespace content

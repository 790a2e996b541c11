#pragma once
// Meshes from Wavefront OBJ text: `v`, `vt`, `vn` and `f` (v, v/vt, v//vn,
// v/vt/vn; negative indices count back from the last one defined; polygons
// are split into fans). `o`, `g`, `s`, `usemtl` and `mtllib` are accepted and
// ignored; `#` starts a comment. Corners without a normal get the average of
// the normals of the faces around their vertex. Anything else is an error
// naming the source and the line.

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/render/mesh.h"

namespace engine {

/// Bad OBJ text. what() reads "<source>:<line>: <reason>".
class ObjLoadError : public std::runtime_error {
public:
    ObjLoadError(const std::string& source, int line, const std::string& reason);
    /// 1-based; 0 when the problem is the text as a whole.
    int line() const { return m_line; }
    const std::string& reason() const { return m_reason; }

private:
    int m_line;
    std::string m_reason;
};

/// Parses `text`; `source` names it in errors and becomes the mesh's name.
/// Throws ObjLoadError.
std::shared_ptr<const Mesh> loadObj(std::string_view text, const std::string& source);
/// Reads and parses a file; a file that cannot be read is an ObjLoadError at line 0.
std::shared_ptr<const Mesh> loadObjFile(const std::filesystem::path& path);

}  // namespace engine

#pragma once
// glTF 2.0 models (binary .glb, or .gltf text with embedded buffers) read
// through tinygltf into our meshes, materials and textures.
//
// What is read: every triangle primitive of every node that shows a mesh, as
// one Mesh each (positions, normals, the first uv set, up to four joints and
// weights a vertex); a skinned node's joints become the mesh's bone names (the
// joints' node names) and its inverse bind matrices the mesh's bind poses, so
// a SkinnedMeshRenderer finds its bones by name on any rig with those names.
// A mesh without a skin is baked in its node's place in the file. Materials
// give their base colour and base colour texture (PNG or JPEG, decoded by
// Texture2D with its size caps). Meshes come with their coarse copy for
// distance: the coarser versions the file gives a node (the MSFT_lod
// extension's ids, finest first, with the same bones), followed or else
// made by engine/render/mesh_simplify.h.
//
// Conventions (the glTF ones): metres, +y up, the model facing +z; uv (0, 0)
// is the picture's top-left corner (turned into our bottom-left origin here).

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/render/material.h"
#include "engine/render/mesh.h"

namespace engine {

struct GltfPart {
    std::string name;                         ///< the glTF mesh's name (its node's when unnamed)
    std::shared_ptr<const Mesh> mesh;
    std::shared_ptr<const Material> material;  ///< a white default when the primitive names none
};

struct GltfModel {
    std::vector<GltfPart> parts;  ///< in node order
    /// Every material of the file in its order, also those no mesh uses (a
    /// character's other looks).
    std::vector<std::shared_ptr<const Material>> materials;
    std::vector<std::string> warnings;
};

struct GltfLoadResult {
    bool ok = false;
    std::string error;  ///< why nothing was read, naming `source`
    GltfModel model;
    explicit operator bool() const { return ok; }
};

/// Reads a model from the bytes of a .glb or .gltf file. Never throws: damaged
/// or hostile files (out-of-range accessors, bad indices, unsupported
/// encodings) give a result with a reason and no parts.
GltfLoadResult loadGltf(std::span<const std::uint8_t> bytes, const std::string& source);

}  // namespace engine

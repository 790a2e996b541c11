#pragma once
// The glTF models under content/data/models/ (NAME.glb or NAME.gltf) as
// shared assets: each file's meshes and materials, named after the file.
//
//   Mesh "NAME"              its first mesh (a character's skinned body)
//   Mesh "NAME/PART"         every mesh by its glTF name (PART/1 … for further primitives)
//   Material "NAME"          the first mesh's material
//   Material "NAME/MATERIAL" every material by its glTF name
//
// A file that cannot be read is one error line naming it; the other models
// still load. Models are read once, until clearContentCache (content/library.h).

#include "engine/core/asset_table.h"

namespace content {

/// Adds the models' assets to `assets`, keeping any asset of the same name
/// already there. Cheap after the first call: one lookup per asset.
void registerModelAssets(engine::AssetTable& assets = engine::AssetTable::global());
/// Forgets the models read (clearContentCache calls it).
void clearModelCache();

}  // namespace content

/*
 * Reads the glTF models among the content files, keeps their meshes and materials as name and
 * pointer pairs, and adds those pairs to an asset table on request. registerModelAssets refills
 * the cache when it is empty or when the content folder differs from the one it was read from,
 * then copies over just the names the table lacks. The table and the cache share the same mesh and
 * material objects, so registering again decodes nothing.
 */
#include "content/model_assets.h"

#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "content/content_files.h"
#include "engine/core/log.h"
#include "engine/render/gltf_loader.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"

namespace content {

namespace {

struct Named {
    std::vector<std::pair<std::string, std::shared_ptr<const engine::Mesh>>> meshes;
    std::vector<std::pair<std::string, std::shared_ptr<const engine::Material>>> materials;
};

bool isModel(const std::string& file) {
    auto endsWith = [&](std::string_view tail) {
        return file.size() > tail.size() && file.compare(file.size() - tail.size(), tail.size(), tail) == 0;
    };
    return file.rfind("models/", 0) == 0 && (endsWith(".glb") || endsWith(".gltf"));
}

Named readModels() {
    Named out;
    for (const std::string& file : contentFiles()) {
        if (!isModel(file)) continue;
        std::string bytes, error;
        if (!readContentFile(file, bytes, error)) {
            engine::Log::error(error);
            continue;
        }
        // The 7 is the length of "models/", which isModel has already checked: for
        // "models/guard.glb" the dot is at 12, so 5 characters are kept and the stem is "guard".
        std::string stem = file.substr(7, file.rfind('.') - 7);
        auto loaded = engine::loadGltf(
            std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), file);
        if (!loaded) {
            engine::Log::error(loaded.error);
            continue;
        }
        for (const std::string& warning : loaded.model.warnings) engine::Log::error(warning);
        const auto& parts = loaded.model.parts;
        // The first part goes in twice, under the bare stem here and under its own name below,
        // both entries sharing one mesh.
        out.meshes.emplace_back(stem, parts.front().mesh);
        out.materials.emplace_back(stem, parts.front().material);
        for (const engine::GltfPart& part : parts) out.meshes.emplace_back(stem + "/" + part.name, part.mesh);
        for (const auto& material : loaded.model.materials) out.materials.emplace_back(stem + "/" + material->name(), material);
    }
    return out;
}

struct Cache {
    std::shared_ptr<const Named> models;
    std::filesystem::path from;  // the content folder they came from; empty: embedded
};
Cache& cache() {
    static Cache c;
    return c;
}

}  // namespace

void clearModelCache() { cache().models.reset(); }

void registerModelAssets(engine::AssetTable& assets) {
    // Read once per process (or per clearContentCache, for a folder being edited).
    Cache& c = cache();
    // Comparing folders matters because the same model name may stand for other bytes after a
    // switch.
    if (!c.models || c.from != dataDir()) {
        c.models = std::make_shared<const Named>(readModels());
        c.from = dataDir();
    }
    const auto& models = c.models;
    for (const auto& [name, mesh] : models->meshes)
        if (!assets.find<engine::Mesh>(name)) assets.add<engine::Mesh>(name, mesh);
    for (const auto& [name, material] : models->materials)
        if (!assets.find<engine::Material>(name)) assets.add<engine::Material>(name, material);
}

}  // namespace content

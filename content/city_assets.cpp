#include "content/city_assets.h"

#include <memory>
#include <string>
#include <vector>

#include "content/world_textures.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_simplify.h"
#include "engine/render/particle_textures.h"
#include "engine/render/primitive_meshes.h"

namespace content {

namespace {

struct MaterialColour {
    const char* name;
    engine::Color color;
};

// Flat colours until the art has textures; the hazard ones must read at a glance
// on an enemy: pale ice, deep purple, burning orange.
constexpr MaterialColour kMaterials[] = {
    {"IceMaterial", {0.70f, 0.88f, 1.00f, 1}},
    {"BlackholeMaterial", {0.22f, 0.05f, 0.30f, 1}},
    {"fireMaterial", {1.00f, 0.33f, 0.08f, 1}},
    {"GroundMaterial", {0.40f, 0.42f, 0.38f, 1}},
    {"BuildingMaterial", {0.64f, 0.61f, 0.56f, 1}},
    {"CoverMaterial", {0.50f, 0.47f, 0.40f, 1}},
    {"PropMaterial", {0.56f, 0.38f, 0.20f, 1}},
    {"LampMaterial", {0.20f, 0.20f, 0.22f, 1}},
    {"LampLightMaterial", {1.00f, 0.95f, 0.72f, 1}},
    {"SnowMaterial", {0.94f, 0.97f, 1.00f, 0.85f}},
    {"RingMaterial", {0.45f, 0.90f, 1.00f, 0.80f}},
    {"HitGreenMaterial", {0.25f, 0.80f, 0.20f, 1}},
    {"HitRedMaterial", {0.75f, 0.05f, 0.05f, 1}},
    {"CarMaterial", {0.72f, 0.12f, 0.10f, 1}},
    {"CarGlassMaterial", {0.16f, 0.22f, 0.30f, 1}},
    {"CarRoofMaterial", {0.72f, 0.12f, 0.10f, 1}},
    {"HeadlightMaterial", {1.00f, 0.97f, 0.86f, 1}},
    {"TaillightMaterial", {0.85f, 0.06f, 0.05f, 1}},
    {"WheelMaterial", {0.08f, 0.08f, 0.09f, 1}},
    {"PedestrianMaterial", {0.30f, 0.45f, 0.70f, 1}},
    {"PedestrianCoatMaterial", {0.55f, 0.42f, 0.30f, 1}},
    {"PedestrianShirtMaterial", {0.85f, 0.80f, 0.35f, 1}},
    {"BinMaterial", {0.18f, 0.40f, 0.22f, 1}},
    {"HydrantMaterial", {0.85f, 0.15f, 0.12f, 1}},
    {"SignMaterial", {0.20f, 0.70f, 0.80f, 1}},
    // The powers' own effects: bright and see-through where they should glow.
    {"FlameMaterial", {1.00f, 0.62f, 0.10f, 0.80f}},
    {"EmberMaterial", {1.00f, 0.92f, 0.35f, 1}},
    {"SpikeMaterial", {0.55f, 0.35f, 0.75f, 1}},
    {"WindMaterial", {0.72f, 0.78f, 0.82f, 0.50f}},
    {"BlastMaterial", {1.00f, 0.97f, 0.75f, 1}},
    {"BlastShellMaterial", {1.00f, 0.48f, 0.12f, 0.45f}},
    // Gunfire: a hot flash, a bright tracer, sparks and a dark mark where a round lands.
    {"FlashMaterial", {1.00f, 0.86f, 0.45f, 0.92f}},
    {"TracerMaterial", {1.00f, 0.95f, 0.60f, 1}},
    {"SparkMaterial", {1.00f, 0.75f, 0.30f, 1}},
    {"MarkMaterial", {0.08f, 0.07f, 0.06f, 1}},
};

// Materials that wear one of the city's painted pictures (content/world_textures.h).
struct TexturedMaterial {
    const char* name;
    engine::Color color;
    const char* texture;
    /// World metres one picture covers (a negative texture scale tells the renderer
    /// to map it by world position, face by face); (0, 0) keeps the mesh's own uvs.
    engine::Vector2 metres{0, 0};
};

// See-through ones (alpha below 1) are drawn after the solid city, over it.
const TexturedMaterial kTextured[] = {
    {"ScorchMaterial", {1, 1, 1, 0.98f}, "Scorch"},
    {"CracksMaterial", {1, 1, 1, 0.98f}, "Cracks"},
    {"FacadeMaterial 0", {1, 1, 1, 1}, "FacadeA", {4, 3.5f}},
    {"FacadeMaterial 1", {1, 1, 1, 1}, "FacadeB", {3.5f, 3.2f}},
    {"FacadeMaterial 2", {1, 1, 1, 1}, "FacadeC", {5, 3.8f}},
    {"RoofMaterial", {1, 1, 1, 1}, "Roof", {6, 6}},
    // The streets' and pavements' pictures follow their own boxes' uvs (set in the city).
    {"StreetMaterial", {1, 1, 1, 1}, "AsphaltX"},
    {"StreetMaterial Z", {1, 1, 1, 1}, "AsphaltZ"},
    {"PavementMaterial", {1, 1, 1, 1}, "Pavement"},
    {"CrossingMaterial", {1, 1, 1, 1}, "Zebra"},
    {"ArrowMaterial", {1, 1, 1, 1}, "Arrow"},
};

struct Made {
    std::vector<std::shared_ptr<const engine::Material>> materials;
    std::shared_ptr<const engine::Mesh> box, sphere, cylinder;
};

// Made once per process: a table emptied and filled again gets the very same
// assets, so anything still holding one keeps matching its name.
const Made& made() {
    static const Made assets = [] {
        Made m;
        for (const MaterialColour& colour : kMaterials)
            m.materials.push_back(std::make_shared<const engine::Material>(colour.name, colour.color));
        for (const TexturedMaterial& t : kTextured) {
            auto material = std::make_shared<engine::Material>(t.name, t.color);
            material->setMainTexture(world_textures::byName(t.texture));
            if (t.metres.x > 0) material->setMainTextureScale({-t.metres.x, -t.metres.y});
            // A street's picture is 6 m of road: repeated along the 220 m of every street.
            if (t.texture == std::string("AsphaltX")) material->setMainTextureScale({220.0f / 6, 1});
            if (t.texture == std::string("AsphaltZ")) material->setMainTextureScale({1, 220.0f / 6});
            m.materials.push_back(std::move(material));
        }
        // Unit shapes, scaled by each object's transform: a 1 m box, a sphere of
        // 1 m across, a cylinder 1 m across and 2 m tall.
        m.box = engine::primitives::box();
        m.sphere = engine::withCoarseCopy(engine::primitives::sphere());
        m.cylinder = engine::primitives::cylinder();
        return m;
    }();
    return assets;
}

template <class T>
void ensure(engine::AssetTable& assets, const std::string& name, const std::shared_ptr<const T>& asset) {
    if (!assets.find<T>(name)) assets.add<T>(name, asset);
}

}  // namespace

void registerCityAssets(engine::AssetTable& assets) {
    const Made& m = made();
    for (const auto& material : m.materials) ensure(assets, material->name(), material);
    ensure(assets, "Box", m.box);
    ensure(assets, "Sphere", m.sphere);
    ensure(assets, "Cylinder", m.cylinder);
    // Particle pictures, by name, for emitters' `texture` field.
    for (const std::string& name : engine::particle_textures::names())
        ensure(assets, name, engine::particle_textures::byName(name));
}

std::vector<std::string> cityMaterialNames() {
    std::vector<std::string> names;
    for (const MaterialColour& m : kMaterials) names.emplace_back(m.name);
    for (const TexturedMaterial& m : kTextured) names.emplace_back(m.name);
    return names;
}

}  // namespace content

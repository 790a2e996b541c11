// glTF models read into meshes: skins by bone name with their bind poses,
// materials with their colour and texture, rigid parts in their node's place,
// and damaged files refused with a reason instead of a crash.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/render/gltf_loader.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/render/texture2d.h"
#include "tests/support/engine_test.h"
#include "tests/support/gltf_files.h"

namespace {

using nlohmann::json;

// Builds a small skinned column in memory, edits its JSON document or its binary bytes, and checks
// what loadGltf makes of them. The edits come before column.file(), whose bytes go through load();
// that passes the name "test.glb", which some refusals are expected to quote. The result is tested
// as a bool first, then parts, materials and warnings are read from its model, or the reason from
// its error. The last test carries a loaded mesh on to a renderer and a rig of game objects.
engine::GltfLoadResult load(const std::vector<std::uint8_t>& bytes) { return engine::loadGltf(bytes, "test.glb"); }

TEST(GltfLoaderTest, ASkinnedMeshKeepsItsBonesByNameItsBindPosesAndItsWeights) {
    auto loaded = load(gltf_files::skinnedColumn().file());
    ASSERT_TRUE(loaded) << loaded.error;
    ASSERT_EQ(loaded.model.parts.size(), 1u);
    const auto& part = loaded.model.parts[0];
    EXPECT_EQ(part.name, "column");
    const engine::Mesh& mesh = *part.mesh;
    EXPECT_EQ(mesh.vertexCount(), 12);
    EXPECT_EQ(mesh.triangleCount(), 16);
    // Bone indices in the weights and the bind poses follow this order, so 0 is Tip and 1 is Root
    // although Root is the parent.
    EXPECT_EQ(mesh.boneNames(), (std::vector<std::string>{"Tip", "Root"}));
    ASSERT_EQ(mesh.bindPoses().size(), 2u);
    EXPECT_FLOAT_EQ(mesh.bindPoses()[0].position().y, -1) << "Tip's inverse bind matrix";
    EXPECT_EQ(mesh.bindPoses()[1], engine::Matrix4x4{});
    EXPECT_EQ(mesh.boneWeights()[0].bones[0], 1);
    // Vertex 4 may be shared between both bones, so only the sum of its first two weights is
    // fixed.
    EXPECT_FLOAT_EQ(mesh.boneWeights()[4].weights[0] + mesh.boneWeights()[4].weights[1], 1);
    EXPECT_EQ(mesh.boneWeights()[8].bones[0], 0);
    EXPECT_EQ(mesh.normals().size(), 12u);
    EXPECT_EQ(part.material->name(), "paint");
    EXPECT_FLOAT_EQ(part.material->color().r, 0.9f);
    EXPECT_EQ(loaded.model.materials.size(), 1u);
    EXPECT_EQ(mesh.coarse(), nullptr) << "16 triangles need no coarse copy";
}

TEST(GltfLoaderTest, WeightsAreNormalisedAndTrianglesFaceOutward) {
    auto column = gltf_files::skinnedColumn();
    auto loaded = load(column.file());
    ASSERT_TRUE(loaded);
    const engine::Mesh& mesh = *loaded.model.parts[0].mesh;
    // Weights that summed to something other than 1 would scale a vertex towards or away from the
    // origin when skinned.
    for (const engine::BoneWeight& w : mesh.boneWeights())
        EXPECT_NEAR(w.weights[0] + w.weights[1] + w.weights[2] + w.weights[3], 1, 1e-6);
    const auto& p = mesh.positions();
    const auto& idx = mesh.indices();
    for (std::size_t t = 0; t < idx.size(); t += 3) {
        engine::Vector3 a = p[idx[t]], b = p[idx[t + 1]], c = p[idx[t + 2]];
        // The winding alone decides this normal's sign. Its length does not matter, as only the
        // sign of the dot product is tested.
        engine::Vector3 n = engine::Vector3::cross(b - a, c - a);
        // The triangle's centre with y dropped points from the column's axis to that side. This
        // suits side faces only: a cap's normal runs along y, so its dot product would be 0 and
        // fail.
        engine::Vector3 out{(a.x + b.x + c.x) / 3, 0, (a.z + b.z + c.z) / 3};
        EXPECT_GT(engine::Vector3::dot(n, out), 0) << "triangle " << t / 3;
    }
}

TEST(GltfLoaderTest, AMaterialTakesItsTextureAndTheTextureTransformWithVFlipped) {
    auto column = gltf_files::skinnedColumn();
    engine::Texture2D picture(2, 2);
    picture.setPixel(0, 0, {255, 0, 0, 255});
    std::vector<std::uint8_t> png = picture.encodeToPNG();
    std::size_t at = gltf_files::put(column.bin, png);
    column.document["bufferViews"].push_back({{"buffer", 0}, {"byteOffset", at}, {"byteLength", png.size()}});
    // Taken after put() has added the picture, or the new view would reach past the buffer's
    // declared end.
    column.document["buffers"][0]["byteLength"] = column.bin.size();
    // View 6 is the one just pushed, after the column's own 0 to 5.
    column.document["images"] = json::array({{{"bufferView", 6}, {"mimeType", "image/png"}}});
    column.document["textures"] = json::array({{{"source", 0}}});
    column.document["materials"][0]["pbrMetallicRoughness"]["baseColorTexture"] = {
        {"index", 0}, {"extensions", {{"KHR_texture_transform", {{"offset", {0.25, 0.5}}}}}}};
    // A second look on the same picture, used by no mesh.
    column.document["materials"].push_back(
        {{"name", "other"}, {"pbrMetallicRoughness", {{"baseColorTexture", {{"index", 0}}}}}});
    auto loaded = load(column.file());
    ASSERT_TRUE(loaded) << loaded.error;
    const auto& material = *loaded.model.parts[0].material;
    ASSERT_NE(material.mainTexture(), nullptr);
    EXPECT_EQ(material.mainTexture()->width(), 2);
    EXPECT_EQ(material.mainTexture()->getPixel(0, 0), (engine::Color32{255, 0, 0, 255}));
    EXPECT_FLOAT_EQ(material.mainTextureOffset().x, 0.25f);
    // With v' = 1 - v, glTF's v + 0.5 becomes 1 - (v + 0.5) = v' - 0.5, so the offset changes sign
    // while u keeps its 0.25.
    EXPECT_FLOAT_EQ(material.mainTextureOffset().y, -0.5f) << "glTF's v runs down, ours up";
    // Materials are kept in file order even when no mesh uses them.
    ASSERT_EQ(loaded.model.materials.size(), 2u);
    EXPECT_EQ(loaded.model.materials[1]->name(), "other");
    EXPECT_EQ(loaded.model.materials[1]->mainTexture(), material.mainTexture()) << "one texture per picture";
}

TEST(GltfLoaderTest, ARigidMeshIsBakedWhereItsNodePutsIt) {
    auto column = gltf_files::skinnedColumn();
    auto& doc = column.document;
    // The skin has to go for this test to mean anything, because glTF ignores the node transform
    // of a skinned mesh.
    doc["nodes"][2].erase("skin");
    doc["nodes"][2]["translation"] = {5, 0, 0};
    doc["nodes"][2]["scale"] = {2, 2, 2};
    auto& attributes = doc["meshes"][0]["primitives"][0]["attributes"];
    attributes.erase("JOINTS_0");
    attributes.erase("WEIGHTS_0");
    auto loaded = load(column.file());
    ASSERT_TRUE(loaded) << loaded.error;
    const engine::Mesh& mesh = *loaded.model.parts[0].mesh;
    EXPECT_TRUE(mesh.boneWeights().empty());
    // Baking scales first and then moves: the column's top at y = 2 goes to 4, and its side at x =
    // -0.2 goes to 5 - 0.4 = 4.6.
    EXPECT_FLOAT_EQ(mesh.boundsMax().y, 4);
    EXPECT_FLOAT_EQ(mesh.boundsMin().x, 5 - 0.4f);
    EXPECT_NEAR(mesh.normals()[0].magnitude(), 1, 1e-5) << "normals stay unit length through the scale";
}

// An artist's coarser versions (MSFT_lod) are the mesh's coarse copies, drawn through it and never on their own.
TEST(GltfLoaderTest, TheCoarserVersionsAFileGivesANodeAreItsCoarseCopies) {
    // Loads a column whose node 2 lists ids as its coarser versions. The far node added here is
    // number 3, so {3} names it and {9} names nothing.
    auto lodded = [](json ids, bool skinned) {
        auto column = gltf_files::skinnedColumn();
        auto& doc = column.document;
        if (!skinned) {
            doc["nodes"][2].erase("skin");
            doc["meshes"][0]["primitives"][0]["attributes"].erase("JOINTS_0");
            doc["meshes"][0]["primitives"][0]["attributes"].erase("WEIGHTS_0");
        }
        // The column's lower half: its first eight triangles.
        doc["accessors"].push_back({{"bufferView", 4}, {"componentType", 5123}, {"count", 24}, {"type", "SCALAR"}});
        // Copied after the joints and weights were erased above, so the far mesh is rigid or
        // skinned just as the near one is.
        json primitive = doc["meshes"][0]["primitives"][0];
        // Accessor 6 is the one just pushed. It reads 24 indices, which makes 8 triangles over the
        // same vertices as the full mesh.
        primitive["indices"] = 6;
        doc["meshes"].push_back({{"name", "column_far"}, {"primitives", json::array({primitive})}});
        json lod = {{"name", "column_far"}, {"mesh", 1}};
        if (skinned) lod["skin"] = 0;
        doc["nodes"].push_back(lod);
        doc["scenes"][0]["nodes"].push_back(3);  // some exporters list it in the scene too
        doc["nodes"][2]["extensions"] = {{"MSFT_lod", {{"ids", ids}}}};
        return load(column.file());
    };
    for (bool skinned : {false, true}) {
        SCOPED_TRACE(skinned ? "skinned" : "rigid");
        auto loaded = lodded({3}, skinned);
        ASSERT_TRUE(loaded) << loaded.error;
        ASSERT_EQ(loaded.model.parts.size(), 1u) << "the coarser version is no part of its own";
        const engine::Mesh& mesh = *loaded.model.parts[0].mesh;
        EXPECT_EQ(mesh.triangleCount(), 16);
        ASSERT_NE(mesh.coarse(), nullptr);
        EXPECT_EQ(mesh.coarse()->name(), "column_far");
        EXPECT_EQ(mesh.coarse()->triangleCount(), 8);
        EXPECT_EQ(mesh.coarse()->boneNames(), mesh.boneNames());
        EXPECT_TRUE(loaded.model.warnings.empty());
    }
    // A version naming no node, or drawn with other bones, is left out with a warning; the mesh stays.
    auto missing = lodded({9}, false);
    ASSERT_TRUE(missing) << missing.error;
    EXPECT_EQ(missing.model.parts[0].mesh->coarse(), nullptr);
    EXPECT_EQ(missing.model.warnings.size(), 1u);
    auto column = gltf_files::skinnedColumn();
    auto& doc = column.document;
    doc["nodes"].push_back({{"name", "column_far"}, {"mesh", 0}});  // the same triangles, without the skin
    // Node 2 still has its skin and node 3 has none, so their bone lists differ.
    doc["nodes"][2]["extensions"] = {{"MSFT_lod", {{"ids", {3}}}}};
    auto unboned = load(column.file());
    ASSERT_TRUE(unboned) << unboned.error;
    EXPECT_EQ(unboned.model.parts[0].mesh->coarse(), nullptr);
    EXPECT_EQ(unboned.model.warnings.size(), 1u);
}

TEST(GltfLoaderTest, DamagedFilesAreRefusedWithAReason) {
    struct Case {
        const char* what;
        std::function<std::vector<std::uint8_t>()> bytes;
        const char* says;
    };
    // Wraps an edit into a maker of file bytes. Each call starts from a fresh column, so one case
    // cannot spoil the next, and edit is captured by value because the returned lambda outlives
    // the parameter.
    auto edited = [](std::function<void(gltf_files::Column&)> edit) {
        return [edit] {
            auto c = gltf_files::skinnedColumn();
            edit(c);
            return c.file();
        };
    };
    // Each case changes one thing and gives a fragment the reason must contain. In the 1 << 62
    // case, positions of 12 bytes come to 3 × 2^64 bytes, which wraps to 0 in 64 bits, so an
    // unguarded size check would let the count through.
    const Case cases[] = {
        {"no bytes", [] { return std::vector<std::uint8_t>{}; }, "not a usable glTF file"},
        {"not glTF", [] { return std::vector<std::uint8_t>{'h', 'e', 'l', 'l', 'o'}; }, "not a usable glTF file"},
        {"a cut-off container", [] { auto f = gltf_files::skinnedColumn().file(); f.resize(f.size() / 2); return f; },
         "not a usable glTF file"},
        {"an accessor past its buffer", edited([](gltf_files::Column& c) { c.document["accessors"][0]["count"] = 100000; }),
         "test.glb"},
        {"an index past the vertices", edited([](gltf_files::Column& c) {
             std::uint16_t far = 999;
             // View 4 holds the triangle indices, and this overwrites the first. The column has 12
             // vertices, so 11 is the last valid index.
             std::memcpy(c.bin.data() + c.document["bufferViews"][4]["byteOffset"].get<std::size_t>(), &far, 2);
         }),
         "names vertex 999"},
        {"a joint the skin lacks", edited([](gltf_files::Column& c) {
             std::uint8_t joint = 7;
             // View 2 holds the joints at one byte each. The skin has two bones, so only 0 and 1
             // are valid.
             std::memcpy(c.bin.data() + c.document["bufferViews"][2]["byteOffset"].get<std::size_t>(), &joint, 1);
         }),
         "names bone 7"},
        {"positions of the wrong type", edited([](gltf_files::Column& c) { c.document["accessors"][0]["type"] = "VEC2"; }),
         "POSITION has the wrong element type"},
        {"a buffer in another file", edited([](gltf_files::Column& c) { c.document["buffers"][0]["uri"] = "../../etc/passwd"; }),
         "test.glb"},
        {"a node that loops", edited([](gltf_files::Column& c) { c.document["nodes"][1]["children"] = {0}; }), "test.glb"},
        // Counts whose byte sizes wrap around a 64-bit sum, with and without a buffer behind them.
        {"a count no buffer could hold",
         edited([](gltf_files::Column& c) { c.document["accessors"][0]["count"] = std::uint64_t{1} << 62; }),
         "POSITION reaches past its buffer"},
        {"zeros past any model", edited([](gltf_files::Column& c) {
             // An accessor without a view stands for zeros, so no buffer size limits its count.
             // Here 2^40 normals of 12 bytes would ask for about 13 TB.
             c.document["accessors"][1].erase("bufferView");
             c.document["accessors"][1]["count"] = std::uint64_t{1} << 40;
         }),
         "NORMAL has no buffer view and too many elements"},
        {"no mesh at all", edited([](gltf_files::Column& c) {
             // The mesh stays in the document but no node draws it, which counts as having none.
             c.document["nodes"][2].erase("mesh");
             c.document["nodes"][2].erase("skin");
         }),
         "holds no triangle mesh"},
    };
    for (const Case& c : cases) {
        auto loaded = load(c.bytes());
        EXPECT_FALSE(loaded) << c.what;
        // A refused file leaves no half-read parts behind.
        EXPECT_TRUE(loaded.model.parts.empty()) << c.what;
        EXPECT_NE(loaded.error.find(c.says), std::string::npos) << c.what << ": " << loaded.error;
    }
}

// Adds nothing to EngineTest, but gives the test below the world that its game objects and step()
// need.
class SkinnedBonesTest : public testing_support::EngineTest {};

TEST_F(SkinnedBonesTest, AMeshThatNamesItsBonesFindsThemOnTheRigByName) {
    auto loaded = load(gltf_files::skinnedColumn().file());
    ASSERT_TRUE(loaded);
    auto& character = engine::GameObject::create("Character");
    auto& root = engine::GameObject::create("Root", &character.transform());
    auto& tip = engine::GameObject::create("Tip", &root.transform());
    // Body stands beside Root, not above it, so a search for bones below the renderer's own object
    // would find neither of them.
    auto& body = engine::GameObject::create("Body", &character.transform());
    auto& skin = body.addComponent<engine::SkinnedMeshRenderer>();
    skin.sharedMesh = loaded.model.parts[0].mesh;
    // No list: found under the character, in the mesh's order (Tip first).
    EXPECT_EQ(skin.resolveBones(), (std::vector<engine::Transform*>{&tip.transform(), &root.transform()}));
    // A listed bone of that name wins over one found by searching.
    auto& spare = engine::GameObject::create("Tip");
    // This Tip has no parent and lies outside the character, so it can only come from the list.
    skin.bones = {engine::Ref<engine::Transform>(&spare.transform())};
    EXPECT_EQ(skin.resolveBones()[0], &spare.transform());
    // A rig without the bone leaves it absent (its vertices stay where the renderer is).
    tip.destroy();
    // Both Tips have to go: the listed one would still win, and the one under Root would still be
    // found by name.
    spare.destroy();
    step();
    EXPECT_EQ(skin.resolveBones()[0], nullptr);
}

}  // namespace

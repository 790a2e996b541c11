// Meshes are validated once, when they are made.

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>

#include "engine/render/mesh.h"

namespace {

using engine::Mesh;

// Starts from one valid triangle and checks that Mesh::create keeps good data and throws
// std::invalid_argument for bad data. Each refusal must name the mesh and the entry at fault, so
// every case below spoils a single field of a fresh triangle().
Mesh::Data triangle() {
    Mesh::Data d;
    d.name = "tri";
    d.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    d.indices = {0, 1, 2};
    return d;
}

TEST(MeshTest, AValidMeshKeepsItsData) {
    Mesh::Data d = triangle();
    // Bone weights are optional, but when given there must be one for each vertex.
    d.boneWeights.resize(3);
    d.boneWeights[2] = {{1, 2, 0, 0}, {0.5f, 0.5f, 0, 0}};
    auto mesh = Mesh::create(d);
    EXPECT_EQ(mesh->vertexCount(), 3);
    EXPECT_EQ(mesh->triangleCount(), 1);
    EXPECT_EQ(mesh->boneWeights()[2].bones[1], 2);
    // Missing normals stay missing: create() does not work them out from the faces.
    EXPECT_TRUE(mesh->normals().empty());
    EXPECT_EQ(mesh->boundsMax(), (engine::Vector3{1, 1, 0}));
}

TEST(MeshTest, InconsistentDataIsRefusedWithAReason) {
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*spoil)(Mesh::Data&);
        const char* reason;
    };
    const Case cases[] = {
        {"two normals for three vertices", [](Mesh::Data& d) { d.normals = {{0, 0, 1}, {0, 0, 1}}; }, "has 2 normals for 3 vertices"},
        {"one uv", [](Mesh::Data& d) { d.uvs = {{0, 0}}; }, "has 1 uvs for 3 vertices"},
        {"four bone weights", [](Mesh::Data& d) { d.boneWeights.resize(4); }, "has 4 bone weights"},
        {"a negative bone", [](Mesh::Data& d) { d.boneWeights.resize(3); d.boneWeights[1].bones[0] = -1; }, "vertex 1 names bone -1"},
        {"indices not in threes", [](Mesh::Data& d) { d.indices.push_back(0); }, "4 indices, not a multiple of 3"},
        {"an index past the end", [](Mesh::Data& d) { d.indices[2] = 3; }, "index 2 names vertex 3 of 3"},
        {"a point at infinity", [](Mesh::Data& d) { d.positions[1].y = INFINITY; }, "vertex 1 is not a finite point"},
    };
    for (const Case& c : cases) {
        Mesh::Data d = triangle();
        c.spoil(d);
        try {
            Mesh::create(d);
            // Reached only if create() did not throw. An exception of another type is not caught
            // here and fails the test as well.
            ADD_FAILURE() << "accepted " << c.what;
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << c.what << ": " << e.what();
            EXPECT_NE(std::string(e.what()).find("\"tri\""), std::string::npos) << "names the mesh";
        }
    }
}

}  // namespace

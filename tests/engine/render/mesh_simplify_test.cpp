// Coarse copies for distance: far fewer triangles, the same shape and the same
// skin, and none for meshes too small to be worth one.

#include <gtest/gtest.h>

#include "engine/render/mesh_simplify.h"
#include "engine/render/primitive_meshes.h"

namespace {

// Simplifies spheres and checks the copy's triangle count, size, normals and bones, then follows
// the chain of ever coarser copies. simplifiedCopy returns one new mesh or null; withCoarseCopy
// returns a mesh with such copies attached, or the mesh it was given when there is nothing to add.
// The sphere is the measure throughout: 24 segments and 16 rings give 24 × 15 × 2 = 720 triangles.
TEST(MeshSimplifyTest, ADetailedMeshGetsACoarseCopyOfTheSameSize) {
    auto ball = engine::primitives::sphere(1, 24, 16);
    auto copy = engine::simplifiedCopy(*ball);
    ASSERT_NE(copy, nullptr);
    EXPECT_LE(copy->triangleCount() * 2, ball->triangleCount());
    EXPECT_GT(copy->triangleCount(), 8);
    EXPECT_LT(copy->vertexCount(), ball->vertexCount()) << "unused vertices are dropped";
    EXPECT_EQ(copy->name(), ball->name() + " (coarse)");
    // Simplifying may move the extremes a little, so the bounds are compared within a tenth of the
    // radius.
    EXPECT_NEAR(copy->boundsMax().y, ball->boundsMax().y, 0.1f);
    EXPECT_NEAR(copy->boundsMin().x, ball->boundsMin().x, 0.1f);
    EXPECT_EQ(copy->normals().size(), static_cast<std::size_t>(copy->vertexCount()));

    auto withCopy = engine::withCoarseCopy(ball);
    ASSERT_NE(withCopy->coarse(), nullptr);
    EXPECT_EQ(withCopy->triangleCount(), ball->triangleCount());
    // Compares pointers: a mesh that already has a coarse copy comes back itself, not as a new
    // mesh.
    EXPECT_EQ(engine::withCoarseCopy(withCopy), withCopy) << "one copy is enough";
}

TEST(MeshSimplifyTest, ADetailedCopyCarriesItsOwnCoarserCopy) {
    struct Case {
        int segments, rings;
        int copies;  // how long the chain is
    };
    // 2,976 triangles: 744, 246, 60; 720: 300, 138, 28; 168: too few for any.
    for (const Case c : {Case{48, 32, engine::kCoarseCopies}, Case{24, 16, engine::kCoarseCopies}, Case{12, 8, 0}}) {
        SCOPED_TRACE(c.segments);
        auto ball = engine::withCoarseCopy(engine::primitives::sphere(1, c.segments, c.rings));
        int copies = 0;
        // Walks from each mesh to its coarse copy until there is none. Every step must at least
        // halve the triangles, as 300 to 138 does.
        for (const engine::Mesh* from = ball.get(); from->coarse(); from = from->coarse().get(), ++copies) {
            const engine::Mesh& copy = *from->coarse();
            EXPECT_LE(copy.triangleCount() * 2, from->triangleCount());
            EXPECT_GT(copy.triangleCount(), 8);
            EXPECT_NEAR(copy.boundsMax().y, ball->boundsMax().y, 0.2f) << "still the ball's size";
        }
        EXPECT_EQ(copies, c.copies);
    }
}

TEST(MeshSimplifyTest, SmallMeshesHaveNoCoarseCopy) {
    auto box = engine::primitives::box();
    EXPECT_EQ(engine::simplifiedCopy(*box), nullptr);
    // A copy of 138 triangles: too few to start a chain, enough to go on with one.
    auto chain = engine::withCoarseCopy(engine::primitives::sphere(1, 24, 16));
    // The 720-triangle ball has a copy of 300, and that one has this copy of 138.
    const engine::Mesh& second = *chain->coarse()->coarse();
    EXPECT_EQ(engine::simplifiedCopy(second), nullptr);
    EXPECT_NE(engine::simplifiedCopy(second, 0.25f, 0.32f, engine::kCoarserFromTriangles), nullptr);
    // A mesh too small for a copy is returned as it is, and null gives null, so callers need no
    // check of their own.
    EXPECT_EQ(engine::withCoarseCopy(box), box);
    EXPECT_EQ(engine::withCoarseCopy(nullptr), nullptr);
}

TEST(MeshSimplifyTest, ASkinnedMeshKeepsItsBonesInTheCopy) {
    auto ball = engine::primitives::sphere(1, 24, 16);
    engine::Mesh::Data data = ball->data();
    data.boneNames = {"Low", "High"};
    data.bindPoses.assign(2, engine::Matrix4x4{});
    for (const engine::Vector3& p : data.positions) {
        // Both bones pull every vertex; the one on its own side pulls harder, listed second.
        engine::BoneWeight w;
        // A vertex at y > 0 gets bone 0 at 0.3 and bone 1 at 0.7, so the heavier one is second on
        // purpose.
        w.bones = {p.y > 0 ? 0 : 1, p.y > 0 ? 1 : 0, 0, 0};
        w.weights = {0.3f, 0.7f, 0, 0};
        data.boneWeights.push_back(w);
    }
    auto copy = engine::simplifiedCopy(*engine::Mesh::create(data));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->boneNames(), data.boneNames);
    EXPECT_EQ(copy->bindPoses().size(), 2u);
    ASSERT_EQ(copy->boneWeights().size(), static_cast<std::size_t>(copy->vertexCount()));
    for (int v = 0; v < copy->vertexCount(); ++v) {
        const engine::BoneWeight& w = copy->boneWeights()[v];
        // For y > 0 the order is now bone 1 and then bone 0, with the weights swapped along with
        // them.
        EXPECT_EQ(w.bones[0], copy->positions()[v].y > 0 ? 1 : 0) << "the heaviest bone first, vertex " << v;
        EXPECT_FLOAT_EQ(w.weights[0], 0.7f);
        EXPECT_EQ(w.bones[1], copy->positions()[v].y > 0 ? 0 : 1);
        EXPECT_FLOAT_EQ(w.weights[1], 0.3f);
    }
}

}  // namespace

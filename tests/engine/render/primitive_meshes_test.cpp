// The built-in shapes: vertex counts, unit outward normals, outward-facing
// triangles, and the sizes they span.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>

#include "engine/render/primitive_meshes.h"

namespace {

using engine::Mesh;
using engine::Vector3;
namespace primitives = engine::primitives;

// Builds meshes through the engine's shape functions and checks them against figures worked out by
// hand. A table gives a maker, expected counts and expected bounds for five shapes, and two tests
// loop over it, calling the maker afresh so that no mesh is shared between them. The other tests
// check formulas that hold for one shape, the simplified copy a cylinder may carry, and the
// refusal of bad sizes. Floats are compared within 1e-5, except the box normals' component sums
// and dot products.
struct Shape {
    const char* name;
    std::function<std::shared_ptr<const Mesh>()> make;
    int vertices;
    int triangles;
    Vector3 min, max;
};

// Counts are spelled out as sums so the layout can be read from them. A ring of 12 segments has 13
// columns, since the seam is stored twice. The sphere's 12 * 8 * 2 - 2 * 12 = 168 triangles leave
// out one per segment at each pole, where a quad collapses. A capsule's height includes its caps,
// so height 2 spans y from -1 to 1. Segments are a multiple of 4 because corners must lie a
// quarter turn apart to reach the full radius on both x and z.
const Shape kShapes[] = {
    {"box", [] { return primitives::box({2, 4, 6}); }, 24, 12, {-1, -2, -3}, {1, 2, 3}},
    {"sphere", [] { return primitives::sphere(0.5f, 12, 8); }, 13 * 9, 12 * 8 * 2 - 2 * 12, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
    {"capsule", [] { return primitives::capsule(0.5f, 2, 12, 4); }, 13 * 2 * 5, 12 * 9 * 2 - 2 * 12, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
    {"cylinder", [] { return primitives::cylinder(0.5f, 2, 12); }, 13 * 2 + 2 * 14, 12 * 2 + 2 * 12, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
    {"plane", [] { return primitives::plane(10, 4, 5); }, 36, 50, {-5, 0, -2}, {5, 0, 2}},
};

// Compares component by component, so a failure shows which axis is off; `what` names the case.
void expectNear(Vector3 a, Vector3 b, const std::string& what) {
    EXPECT_NEAR(a.x, b.x, 1e-5f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-5f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-5f) << what;
}

TEST(PrimitiveMeshesTest, CountsAndBounds) {
    for (const Shape& s : kShapes) {
        auto mesh = s.make();
        EXPECT_EQ(mesh->vertexCount(), s.vertices) << s.name;
        EXPECT_EQ(mesh->triangleCount(), s.triangles) << s.name;
        // Normals and uvs run parallel to positions, one entry per vertex.
        EXPECT_EQ(mesh->normals().size(), mesh->positions().size()) << s.name;
        EXPECT_EQ(mesh->uvs().size(), mesh->positions().size()) << s.name;
        expectNear(mesh->boundsMin(), s.min, std::string(s.name) + " min");
        expectNear(mesh->boundsMax(), s.max, std::string(s.name) + " max");
    }
}

TEST(PrimitiveMeshesTest, NormalsAreUnitAndTrianglesFaceThem) {
    for (const Shape& s : kShapes) {
        auto mesh = s.make();
        const auto& p = mesh->positions();
        const auto& n = mesh->normals();
        for (std::size_t i = 0; i < n.size(); ++i) EXPECT_NEAR(n[i].magnitude(), 1, 1e-5f) << s.name << " vertex " << i;
        int wrong = 0, degenerate = 0;
        // Three consecutive indices make a triangle. The wrong ones are counted instead of
        // reported singly, so a flipped shape gives one failure, not hundreds.
        for (std::size_t t = 0; t < mesh->indices().size(); t += 3) {
            const auto a = mesh->indices()[t], b = mesh->indices()[t + 1], c = mesh->indices()[t + 2];
            // The cross product points to the side from which a, b, c run counter-clockwise, and
            // its length is twice the triangle's area.
            const Vector3 face = Vector3::cross(p[b] - p[a], p[c] - p[a]);
            if (face.magnitude() < 1e-7f) ++degenerate;
            // Summing the three corner normals gives the outward direction even on curved shapes.
            // A face of exactly zero area has a dot product of 0 and so counts here as well.
            if (Vector3::dot(face, n[a] + n[b] + n[c]) <= 0) ++wrong;
        }
        EXPECT_EQ(wrong, 0) << s.name << ": triangles facing inward";
        EXPECT_EQ(degenerate, 0) << s.name << ": zero-area triangles";
    }
}

TEST(PrimitiveMeshesTest, NormalsPointAwayFromTheShape) {
    auto sphere = primitives::sphere(2, 16, 10);
    for (std::size_t i = 0; i < sphere->positions().size(); ++i)
        expectNear(sphere->normals()[i], sphere->positions()[i] / 2, "sphere normal is position / radius");

    auto box = primitives::box();
    for (std::size_t i = 0; i < box->positions().size(); ++i) {
        const Vector3 n = box->normals()[i], p = box->positions()[i];
        EXPECT_EQ(std::abs(n.x) + std::abs(n.y) + std::abs(n.z), 1) << "box normals are axis aligned";
        // The default box has sides of 1, so each face lies 0.5 from the centre along its normal.
        // A flipped normal would give -0.5.
        EXPECT_FLOAT_EQ(Vector3::dot(n, p), 0.5f) << "and point out of the face they sit on";
    }

    // On the straight part of a capsule the normal is horizontal; on its caps
    // it points from the cap's centre.
    auto capsule = primitives::capsule(0.5f, 3, 16, 6);
    for (std::size_t i = 0; i < capsule->positions().size(); ++i) {
        const Vector3 p = capsule->positions()[i];
        // With height 3 and radius 0.5 the straight part reaches y = 3 / 2 - 0.5 = 1, hence the
        // clamp. The top vertex at y = 1.5 gets centre y = 1, and (0, 0.5, 0) / 0.5 is the normal
        // (0, 1, 0).
        const Vector3 centre{0, std::clamp(p.y, -1.0f, 1.0f), 0};
        expectNear(capsule->normals()[i], (p - centre) / 0.5f, "capsule normal");
    }
}

TEST(PrimitiveMeshesTest, ACapsuleShorterThanItsWidthIsASphere) {
    // Height 0.5 is less than the two caps of radius 1 need, so the caps win and the shape spans y
    // from -1 to 1.
    auto capsule = primitives::capsule(1, 0.5f, 8, 4);
    EXPECT_NEAR(capsule->boundsMax().y, 1, 1e-5f);
    EXPECT_NEAR(capsule->boundsMin().y, -1, 1e-5f);
}

// Too small for the simplifier, a detailed cylinder still gets a copy for distance: a third of its sides.
TEST(PrimitiveMeshesTest, ADetailedCylinderCarriesACoarseCopyOfTheSameSize) {
    struct Case {
        // 0 means that no coarse copy is expected.
        int segments, coarseSegments;
    };
    // A third of 24 is 8, but a third of 16 or 12 falls under the minimum of 6 and is raised to
    // it. At 11 sides there is no copy.
    for (const Case c : {Case{24, 8}, Case{16, 6}, Case{12, 6}, Case{11, 0}, Case{6, 0}}) {
        SCOPED_TRACE(c.segments);
        auto cylinder = primitives::cylinder(0.35f, 0.3f, c.segments);
        const Mesh* coarse = cylinder->coarse().get();
        if (c.coarseSegments == 0) {
            EXPECT_EQ(coarse, nullptr);
            continue;
        }
        ASSERT_NE(coarse, nullptr);
        // Two triangles per side and one per side in each of the two caps: 8 sides give 32.
        EXPECT_EQ(coarse->triangleCount(), 4 * c.coarseSegments);
        EXPECT_EQ(coarse->name(), "Cylinder (coarse)");
        // The copy carries no further copy, so the chain ends after one step.
        EXPECT_EQ(coarse->coarse(), nullptr);
        EXPECT_NEAR(coarse->boundsMax().y, 0.15f, 1e-5f);
        // Width is checked on x alone: a hexagon with a corner on the x axis reaches just 0.87 of
        // the radius on z.
        EXPECT_NEAR(coarse->boundsMax().x, 0.35f, 1e-5f);
    }
}

TEST(PrimitiveMeshesTest, BadSizesAreErrors) {
    EXPECT_THROW(primitives::box({1, 0, 1}), std::invalid_argument);
    // NaN fails every ordered comparison, so a plain "size <= 0" check would let it through.
    EXPECT_THROW(primitives::box({1, NAN, 1}), std::invalid_argument);
    EXPECT_THROW(primitives::sphere(-1), std::invalid_argument);
    EXPECT_THROW(primitives::sphere(1, 2), std::invalid_argument);
    // The upper end is limited too: 100000 rings are refused even though the radius and segment
    // count are fine.
    EXPECT_THROW(primitives::sphere(1, 24, 100000), std::invalid_argument);
    EXPECT_THROW(primitives::capsule(0.5f, INFINITY), std::invalid_argument);
    EXPECT_THROW(primitives::cylinder(0.5f, 2, 1), std::invalid_argument);
    EXPECT_THROW(primitives::plane(10, 10, 0), std::invalid_argument);
}

}  // namespace

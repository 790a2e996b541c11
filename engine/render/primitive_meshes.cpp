/*
 * Builds boxes, spheres, capsules, cylinders and planes as vertex and index arrays. Each builder
 * checks its arguments, fills a local Mesh::Data and moves it into Mesh::create. Round shapes go
 * through lathe as a list of rings, and the cylinder then appends two caps to the same arrays. The
 * helpers therefore number their indices from the vertex count they find.
 */
#include "engine/render/primitive_meshes.h"

#include <algorithm>

#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

namespace engine::primitives {

namespace {

// The isfinite test stops NaN and infinity, the other one zero and negatives; `what` opens the
// message.
void requireSize(float v, const char* what) {
    if (!std::isfinite(v) || !(v > 0)) throw std::invalid_argument(std::string(what) + " must be finite and above 0");
}

void requireSegments(int n, const char* what) {
    if (n < 3 || n > 256) throw std::invalid_argument(std::string(what) + " must be from 3 to 256, not " + std::to_string(n));
}

/// One ring of a surface of revolution about y: its radius and height, and
/// the normal's outward and upward parts.
struct Ring {
    float radius, y, normalOut, normalUp;
};

/// Sweeps rings (bottom to top) around the y axis.
void lathe(Mesh::Data& d, const std::vector<Ring>& rings, int segments) {
    const auto base = static_cast<std::uint32_t>(d.positions.size());
    const auto columns = static_cast<std::uint32_t>(segments + 1);
    for (std::size_t k = 0; k < rings.size(); ++k) {
        const Ring& r = rings[k];
        // Taking j modulo segments brings the last column's angle back to exactly 0, so both seam
        // columns get identical positions and differ only in u, 0 against 1.
        for (int j = 0; j <= segments; ++j) {
            // The seam column repeats the first so that uvs can wrap.
            const float theta = 2 * std::numbers::pi_v<float> * static_cast<float>(j % segments) / segments;
            const float c = std::cos(theta), s = std::sin(theta);
            d.positions.push_back({r.radius * c, r.y, r.radius * s});
            d.normals.push_back(Vector3{r.normalOut * c, r.normalUp, r.normalOut * s}.normalized());
            // v counts rings, not height, and its divisor means a profile needs at least two. In a
            // capsule with 8 cap rings the straight part spans only v = 8/17 to 9/17.
            d.uvs.push_back({static_cast<float>(j) / segments, static_cast<float>(k) / (rings.size() - 1)});
        }
    }
    for (std::uint32_t k = 0; k + 1 < rings.size(); ++k)
        for (std::uint32_t j = 0; j < static_cast<std::uint32_t>(segments); ++j) {
            // a and b are neighbours on the lower ring, dd and c sit above them. With 24 segments
            // a row has 25 vertices, so k = 1, j = 2 gives base + 27, 28, 52 and 53.
            const std::uint32_t a = base + k * columns + j, b = a + 1, dd = a + columns, c = dd + 1;
            // A ring of radius 0 is a single point, so a triangle with two corners on it would
            // have no area and is left out: this one at a top pole, the next at a bottom pole.
            if (rings[k + 1].radius > 0) d.indices.insert(d.indices.end(), {a, dd, c});
            if (rings[k].radius > 0) d.indices.insert(d.indices.end(), {a, c, b});
        }
}

/// A flat disc at height y facing up (+y) or down.
void cap(Mesh::Data& d, float radius, float y, bool up, int segments) {
    const auto centre = static_cast<std::uint32_t>(d.positions.size());
    // The cap has vertices of its own, even where it meets the side, because its normals point
    // straight along y.
    const Vector3 normal{0, up ? 1.0f : -1.0f, 0};
    d.positions.push_back({0, y, 0});
    d.normals.push_back(normal);
    d.uvs.push_back({0.5f, 0.5f});
    for (int j = 0; j <= segments; ++j) {
        const float theta = 2 * std::numbers::pi_v<float> * static_cast<float>(j % segments) / segments;
        const float c = std::cos(theta), s = std::sin(theta);
        d.positions.push_back({radius * c, y, radius * s});
        d.normals.push_back(normal);
        d.uvs.push_back({0.5f + 0.5f * c, 0.5f + 0.5f * s});
    }
    for (std::uint32_t j = 0; j < static_cast<std::uint32_t>(segments); ++j) {
        const std::uint32_t rim = centre + 1 + j;
        // Angles grow from +x towards +z, so centre, rim + 1, rim faces +y; swapping the last two
        // faces it down.
        if (up)
            d.indices.insert(d.indices.end(), {centre, rim + 1, rim});
        else
            d.indices.insert(d.indices.end(), {centre, rim, rim + 1});
    }
}

}  // namespace

std::shared_ptr<const Mesh> box(Vector3 size) {
    requireSize(size.x, "box width");
    requireSize(size.y, "box height");
    requireSize(size.z, "box depth");
    // Each face: its normal and two edge directions u, v with cross(u, v) = normal.
    struct Face {
        Vector3 n, u, v;
    };
    static constexpr Face kFaces[6] = {
        {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
    };
    // Corners go counter-clockwise in (u, v), which together with cross(u, v) = normal makes both
    // triangles face outward.
    static constexpr float kCorner[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    Mesh::Data d;
    d.name = "Box";
    for (const Face& f : kFaces) {
        const auto first = static_cast<std::uint32_t>(d.positions.size());
        for (const auto& c : kCorner) {
            // A corner of a cube from -1 to 1, halved and then stretched. For size (2, 1, 1), the
            // +x face starts at (1, -1, 1), then (0.5, -0.5, 0.5), then (1, -0.5, 0.5).
            Vector3 p = (f.n + f.u * c[0] + f.v * c[1]) * 0.5f;
            d.positions.push_back(Vector3::scale(p, size));
            d.normals.push_back(f.n);
            d.uvs.push_back({(c[0] + 1) / 2, (c[1] + 1) / 2});
        }
        d.indices.insert(d.indices.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
    }
    return Mesh::create(std::move(d));
}

std::shared_ptr<const Mesh> sphere(float radius, int segments, int rings) {
    requireSize(radius, "sphere radius");
    requireSegments(segments, "sphere segments");
    requireSegments(rings, "sphere rings");
    std::vector<Ring> profile;
    for (int k = 0; k <= rings; ++k) {
        const float phi = std::numbers::pi_v<float> * static_cast<float>(k) / rings;
        // The poles sit exactly on the axis.
        const float out = (k == 0 || k == rings) ? 0.0f : std::sin(phi);
        // The minus starts the profile at the bottom pole, the order lathe needs; reversed, the
        // triangles would face inward.
        const float up = -std::cos(phi);
        profile.push_back({radius * out, radius * up, out, up});
    }
    Mesh::Data d;
    d.name = "Sphere";
    lathe(d, profile, segments);
    return Mesh::create(std::move(d));
}

std::shared_ptr<const Mesh> capsule(float radius, float height, int segments, int capRings) {
    requireSize(radius, "capsule radius");
    requireSize(height, "capsule height");
    requireSegments(segments, "capsule segments");
    requireSegments(capRings, "capsule cap rings");
    // Radius 0.5 and height 2 give 0.5; height 0.6 would give -0.2 and is raised to 0, which keeps
    // the hemispheres from overlapping.
    const float half = std::max(height / 2 - radius, 0.0f);  // half the straight part
    std::vector<Ring> profile;
    for (int k = 0; k <= capRings; ++k) {  // bottom hemisphere, pole to equator
        const float phi = std::numbers::pi_v<float> / 2 * static_cast<float>(k) / capRings;
        const float out = k == 0 ? 0.0f : std::sin(phi);
        const float up = k == capRings ? 0.0f : -std::cos(phi);
        profile.push_back({radius * out, -half + radius * up, out, up});
    }
    // The equator is listed a second time at +half; the strip lathe draws between the two equator
    // rings is the straight side.
    for (int k = 0; k <= capRings; ++k) {  // top hemisphere, equator to pole
        const float phi = std::numbers::pi_v<float> / 2 * static_cast<float>(k) / capRings;
        const float out = k == capRings ? 0.0f : std::cos(phi);
        const float up = k == 0 ? 0.0f : std::sin(phi);
        profile.push_back({radius * out, half + radius * up, out, up});
    }
    Mesh::Data d;
    d.name = "Capsule";
    lathe(d, profile, segments);
    return Mesh::create(std::move(d));
}

std::shared_ptr<const Mesh> cylinder(float radius, float height, int segments) {
    requireSize(radius, "cylinder radius");
    requireSize(height, "cylinder height");
    requireSegments(segments, "cylinder segments");
    Mesh::Data d;
    d.name = "Cylinder";
    lathe(d, {{radius, -height / 2, 1, 0}, {radius, height / 2, 1, 0}}, segments);
    cap(d, radius, height / 2, true, segments);
    cap(d, radius, -height / 2, false, segments);
    // Too few triangles for the simplifier to thin, a lamp post or a wheel is still most of its
    // triangles' worth at a distance: a third of the sides (at least six) stands in there.
    if (segments >= 12) {
        // The call recurses until the sides drop below 12: 36 builds 12, which builds 6, while 24
        // builds 8 and stops. The mesh comes back const, so its data goes into a local that can be
        // renamed.
        Mesh::Data coarse = cylinder(radius, height, std::max(6, segments / 3))->data();
        coarse.name = "Cylinder (coarse)";
        d.coarse = Mesh::create(std::move(coarse));
    }
    return Mesh::create(std::move(d));
}

std::shared_ptr<const Mesh> plane(float width, float depth, int segments) {
    requireSize(width, "plane width");
    requireSize(depth, "plane depth");
    // One cell is enough for a plane, so requireSegments with its minimum of 3 does not fit.
    if (segments < 1 || segments > 256)
        throw std::invalid_argument("plane segments must be from 1 to 256, not " + std::to_string(segments));
    Mesh::Data d;
    d.name = "Plane";
    const auto n = static_cast<std::uint32_t>(segments);
    for (std::uint32_t j = 0; j <= n; ++j)
        for (std::uint32_t i = 0; i <= n; ++i) {
            const float u = static_cast<float>(i) / segments, v = static_cast<float>(j) / segments;
            d.positions.push_back({-width / 2 + width * u, 0, -depth / 2 + depth * v});
            d.normals.push_back({0, 1, 0});
            d.uvs.push_back({u, v});
        }
    for (std::uint32_t j = 0; j < n; ++j)
        for (std::uint32_t i = 0; i < n; ++i) {
            // A row holds n + 1 vertices: with 10 segments, j = 1, i = 2 gives a = 13, b = 14, dd
            // = 24, c = 25. Both triangles are ordered to face +y.
            const std::uint32_t a = j * (n + 1) + i, b = a + 1, dd = a + n + 1, c = dd + 1;
            d.indices.insert(d.indices.end(), {a, c, b, a, dd, c});
        }
    return Mesh::create(std::move(d));
}

}  // namespace engine::primitives

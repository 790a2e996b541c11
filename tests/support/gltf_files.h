#pragma once
// glTF files written by hand for tests: a binary container around a JSON
// document and one buffer, and a small skinned column of two bones.

#include <cstdint>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace gltf_files {

/// Appends `values` (plain floats, bytes or shorts) to `bin`, 4-byte aligned,
/// and returns the byte offset they start at.
template <class T>
std::size_t put(std::vector<std::uint8_t>& bin, const std::vector<T>& values) {
    while (bin.size() % 4) bin.push_back(0);
    std::size_t at = bin.size();
    bin.resize(at + values.size() * sizeof(T));
    std::memcpy(bin.data() + at, values.data(), values.size() * sizeof(T));
    return at;
}

/// A .glb file: header, the JSON chunk, the BIN chunk.
inline std::vector<std::uint8_t> glb(const nlohmann::json& document, std::vector<std::uint8_t> bin) {
    std::string text = document.dump();
    while (text.size() % 4) text.push_back(' ');
    while (bin.size() % 4) bin.push_back(0);
    std::vector<std::uint8_t> out;
    auto word = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    word(0x46546C67);
    word(2);
    word(static_cast<std::uint32_t>(12 + 8 + text.size() + 8 + bin.size()));
    word(static_cast<std::uint32_t>(text.size()));
    word(0x4E4F534A);
    out.insert(out.end(), text.begin(), text.end());
    word(static_cast<std::uint32_t>(bin.size()));
    word(0x004E4942);
    out.insert(out.end(), bin.begin(), bin.end());
    return out;
}

/// A square column 0.4 m wide and 2 m tall standing on the origin, facing +z:
/// rings of four vertices at y = 0, 1 and 2. The bottom ring follows the bone
/// "Root" (at the origin), the top one "Tip" (1 m up, a child of Root), the
/// middle one half each. Material "paint" in `colour`. Bones are listed Tip
/// first, so a loader that maps by name, not by order, is what draws it right.
struct Column {
    nlohmann::json document;
    std::vector<std::uint8_t> bin;
    std::vector<std::uint8_t> file() const { return glb(document, bin); }
};

inline Column skinnedColumn(std::vector<float> colour = {0.9f, 0.1f, 0.1f, 1}) {
    using nlohmann::json;
    Column c;
    std::vector<float> positions, normals;
    std::vector<std::uint8_t> joints;
    std::vector<float> weights;
    const float h = 0.2f;
    const float corners[4][2] = {{-h, -h}, {h, -h}, {h, h}, {-h, h}};
    for (int ring = 0; ring < 3; ++ring)
        for (const auto& xz : corners) {
            positions.insert(positions.end(), {xz[0], static_cast<float>(ring), xz[1]});
            float len = std::sqrt(xz[0] * xz[0] + xz[1] * xz[1]);
            normals.insert(normals.end(), {xz[0] / len, 0, xz[1] / len});
            // Joint 0 is Tip, joint 1 is Root.
            if (ring == 0) joints.insert(joints.end(), {1, 0, 0, 0}), weights.insert(weights.end(), {1, 0, 0, 0});
            if (ring == 1) joints.insert(joints.end(), {1, 0, 0, 0}), weights.insert(weights.end(), {0.5f, 0.5f, 0, 0});
            if (ring == 2) joints.insert(joints.end(), {0, 0, 0, 0}), weights.insert(weights.end(), {1, 0, 0, 0});
        }
    std::vector<std::uint16_t> indices;
    for (std::uint16_t ring = 0; ring < 2; ++ring)
        for (std::uint16_t s = 0; s < 4; ++s) {
            std::uint16_t a = ring * 4 + s, b = ring * 4 + (s + 1) % 4, d = a + 4, e = b + 4;
            // Outward: the corners go round anticlockwise seen from above, so (a, d, b) faces out.
            indices.insert(indices.end(), {a, d, b, b, d, e});
        }
    // Inverse bind matrices, column-major: Tip at y = 1, Root at the origin.
    std::vector<float> ibm = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -1, 0, 1,
                              1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::size_t p = put(c.bin, positions), n = put(c.bin, normals), j = put(c.bin, joints), w = put(c.bin, weights),
                i = put(c.bin, indices), m = put(c.bin, ibm);
    auto view = [](std::size_t offset, std::size_t length) {
        return json{{"buffer", 0}, {"byteOffset", offset}, {"byteLength", length}};
    };
    c.document = {
        {"asset", {{"version", "2.0"}}},
        {"scene", 0},
        {"scenes", json::array({json{{"nodes", {0, 2}}}})},
        {"nodes", json::array({json{{"name", "Root"}, {"children", {1}}},
                               json{{"name", "Tip"}, {"translation", {0, 1, 0}}},
                               json{{"name", "column"}, {"mesh", 0}, {"skin", 0}}})},
        {"skins", json::array({json{{"joints", {1, 0}}, {"inverseBindMatrices", 5}}})},
        {"materials", json::array({json{{"name", "paint"}, {"pbrMetallicRoughness", {{"baseColorFactor", colour}}}}})},
        {"meshes", json::array({json{{"name", "column"},
                                     {"primitives", json::array({json{{"attributes", {{"POSITION", 0},
                                                                                       {"NORMAL", 1},
                                                                                       {"JOINTS_0", 2},
                                                                                       {"WEIGHTS_0", 3}}},
                                                                      {"indices", 4},
                                                                      {"material", 0}}})}}})},
        {"accessors", json::array({
            json{{"bufferView", 0}, {"componentType", 5126}, {"count", 12}, {"type", "VEC3"},
                 {"min", {-h, 0, -h}}, {"max", {h, 2, h}}},
            json{{"bufferView", 1}, {"componentType", 5126}, {"count", 12}, {"type", "VEC3"}},
            json{{"bufferView", 2}, {"componentType", 5121}, {"count", 12}, {"type", "VEC4"}},
            json{{"bufferView", 3}, {"componentType", 5126}, {"count", 12}, {"type", "VEC4"}},
            json{{"bufferView", 4}, {"componentType", 5123}, {"count", indices.size()}, {"type", "SCALAR"}},
            json{{"bufferView", 5}, {"componentType", 5126}, {"count", 2}, {"type", "MAT4"}}})},
        {"bufferViews", json::array({view(p, positions.size() * 4), view(n, normals.size() * 4),
                                     view(j, joints.size()), view(w, weights.size() * 4),
                                     view(i, indices.size() * 2), view(m, ibm.size() * 4)})},
        {"buffers", json::array({json{{"byteLength", c.bin.size()}}})},
    };
    return c;
}

}  // namespace gltf_files

/*
 * Turns the bytes of one glTF file, binary or JSON, into meshes with materials. loadGltf parses
 * them with tinygltf, then walks the scene's nodes from the roots, multiplying placements on the
 * way down; each triangle primitive goes through primitiveMesh, gets its chain of coarse copies
 * and is paired with a material from a cache shared by the whole load. Vertex data is read through
 * readAccessor, which checks ranges before it touches a buffer. The string `why` carries refusals
 * upwards: once it is filled the load stops and no parts are returned, while lesser troubles only
 * add a warning.
 */
#include "engine/render/gltf_loader.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <optional>
#include <stdexcept>

#include "engine/render/mesh_simplify.h"
#include "engine/render/texture2d.h"

// tinygltf is header-only: its implementation lives in this one file. Pictures
// are decoded by Texture2D (stb from libstb.so, with our size caps), so
// tinygltf's own stb use stays off, and it never touches the file system.
#include <fstream>  // tinygltf's writer needs it even when unused

#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#define TINYGLTF_NO_FS
#include <tiny_gltf.h>

namespace engine {

namespace {

// Keeps each picture's encoded bytes; decoding waits until a material uses it.
bool keepEncoded(tinygltf::Image* image, const int, std::string*, std::string*, int, int, const unsigned char* bytes,
                 int size, void*) {
    image->as_is = true;
    image->image.assign(bytes, bytes + size);
    // Succeeds whatever the bytes hold, so a broken picture does not fail the parse; it shows up
    // as a warning when materialOf decodes it.
    return true;
}

// Zero stands for a type that is not read here. No caller of readAccessor asks for zero
// components, so such an accessor is refused as a mismatch.
int componentsOf(int type) {
    switch (type) {
        case TINYGLTF_TYPE_SCALAR: return 1;
        case TINYGLTF_TYPE_VEC2: return 2;
        case TINYGLTF_TYPE_VEC3: return 3;
        case TINYGLTF_TYPE_VEC4: return 4;
        case TINYGLTF_TYPE_MAT4: return 16;
        default: return 0;
    }
}

// Zero marks a component type that readAccessor refuses, which keeps its element size, and so its
// stride divisor, above zero.
int bytesOf(int componentType) {
    switch (componentType) {
        case TINYGLTF_COMPONENT_TYPE_BYTE:
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return 1;
        case TINYGLTF_COMPONENT_TYPE_SHORT:
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: return 2;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
        case TINYGLTF_COMPONENT_TYPE_FLOAT: return 4;
        default: return 0;
    }
}

// Accessors with no buffer view stand for zeros; past this many elements the
// file asks for memory no model needs.
constexpr std::size_t kMaxZeroElements = std::size_t{1} << 24;

// An accessor read as floats (normalised integers scaled to 0..1 or -1..1,
// plain integers as their values), each element `components` wide. Every
// read is checked against its buffer: a file cannot make us read past it.
// A fault gives nothing and says why in `why`.
std::optional<std::vector<float>> readAccessor(const tinygltf::Model& model, int index, int components,
                                               const char* what, std::string& why) {
    auto refuse = [&](const char* fault) {
        why = std::string(what) + fault;
        return std::nullopt;
    };
    if (index < 0 || static_cast<std::size_t>(index) >= model.accessors.size()) return refuse(" names no accessor");
    const tinygltf::Accessor& a = model.accessors[static_cast<std::size_t>(index)];
    if (componentsOf(a.type) != components) return refuse(" has the wrong element type");
    const int size = bytesOf(a.componentType);
    if (size == 0) return refuse(" has an unknown component type");
    if (a.sparse.isSparse) return refuse(" is sparse, which is not supported");
    if (a.bufferView < 0) {
        // All zeros, as the format says.
        if (a.count > kMaxZeroElements) return refuse(" has no buffer view and too many elements");
        // No bytes in the file back this count, so the cap tested above is the one limit on the
        // allocation: at most 2^24 elements, about 200 MB for three-component vectors.
        return std::vector<float>(a.count * static_cast<std::size_t>(components), 0.0f);
    }
    if (static_cast<std::size_t>(a.bufferView) >= model.bufferViews.size()) return refuse(" names no buffer view");
    const tinygltf::BufferView& view = model.bufferViews[static_cast<std::size_t>(a.bufferView)];
    if (view.buffer < 0 || static_cast<std::size_t>(view.buffer) >= model.buffers.size())
        return refuse(" names no buffer");
    const std::vector<unsigned char>& data = model.buffers[static_cast<std::size_t>(view.buffer)].data;
    const std::size_t element = static_cast<std::size_t>(size) * static_cast<std::size_t>(components);
    // A stride of zero means the elements are tightly packed.
    const std::size_t stride = view.byteStride ? view.byteStride : element;
    if (a.count > 0) {
        // The last element must end inside both the view and the buffer. The
        // file's offsets and count are any size: compared by subtraction so no
        // sum can wrap around.
        const std::size_t start = view.byteOffset, offset = a.byteOffset;
        // A view that runs past its buffer is cut at the buffer's end and not refused outright:
        // with 100 bytes, a view at 40 of length 80 ends at 100. A start beyond the buffer leaves
        // start > end, which the next test rejects.
        const std::size_t end = view.byteLength > data.size() || start > data.size() - view.byteLength
                                    ? data.size()
                                    : start + view.byteLength;
        // The order of these terms matters, as each makes the next subtraction safe from wrapping.
        // The last element needs only its own size, not a full stride: with 60 bytes left,
        // elements of 12 and a stride of 16, (60 - 12) / 16 = 3, so four elements fit and the
        // fourth ends exactly at 60.
        const bool fits = stride >= element && start <= end && offset <= end - start &&
                          element <= end - start - offset &&
                          a.count - 1 <= (end - start - offset - element) / stride;
        if (!fits) return refuse(" reaches past its buffer");
    }
    // For a non-empty accessor the check above has bounded the count by the buffer's real size, so
    // a huge claimed count cannot reach this allocation.
    std::vector<float> out(a.count * static_cast<std::size_t>(components), 0.0f);
    const unsigned char* base = data.data() + view.byteOffset + a.byteOffset;
    for (std::size_t i = 0; i < a.count; ++i)
        for (int c = 0; c < components; ++c) {
            const unsigned char* p = base + i * stride + static_cast<std::size_t>(c * size);
            float v = 0;
            switch (a.componentType) {
                // Copied byte by byte because the file's offsets need not be aligned for a float;
                // the 16 and 32-bit integers below are read the same way.
                case TINYGLTF_COMPONENT_TYPE_FLOAT: std::memcpy(&v, p, 4); break;
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: v = *p / (a.normalized ? 255.0f : 1.0f); break;
                case TINYGLTF_COMPONENT_TYPE_BYTE:
                    v = static_cast<float>(static_cast<std::int8_t>(*p));
                    // Signed types have one more negative value than positive: -128 / 127 is about
                    // -1.008 and is clamped to -1. The 16-bit case does the same for -32768.
                    if (a.normalized) v = std::max(v / 127.0f, -1.0f);
                    break;
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                    std::uint16_t u;
                    std::memcpy(&u, p, 2);
                    v = u / (a.normalized ? 65535.0f : 1.0f);
                    break;
                }
                case TINYGLTF_COMPONENT_TYPE_SHORT: {
                    std::int16_t s;
                    std::memcpy(&s, p, 2);
                    v = s;
                    if (a.normalized) v = std::max(v / 32767.0f, -1.0f);
                    break;
                }
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
                    std::uint32_t u;
                    std::memcpy(&u, p, 4);
                    v = static_cast<float>(u);
                    break;
                }
            }
            // One NaN or infinity refuses the whole accessor, so positions, weights and matrices
            // built from the result start from finite numbers.
            if (!std::isfinite(v)) return refuse(" holds a value that is not a finite number");
            out[i * static_cast<std::size_t>(components) + static_cast<std::size_t>(c)] = v;
        }
    return out;
}

// Reads indices by way of readAccessor, whose floats are exact for 8 and 16-bit values. For 32-bit
// ones that pass serves only as validation and the values are read again as integers: 16777217
// would come back from a float as 16777216.
std::optional<std::vector<std::uint32_t>> readIndices(const tinygltf::Model& model, int index, std::string& why) {
    std::optional<std::vector<float>> values = readAccessor(model, index, 1, "indices", why);  // checks the ranges
    if (!values) return std::nullopt;
    const tinygltf::Accessor& a = model.accessors[static_cast<std::size_t>(index)];
    if (a.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT && a.bufferView >= 0) {
        // Floats cannot hold every 32-bit index: read these directly.
        const tinygltf::BufferView& view = model.bufferViews[static_cast<std::size_t>(a.bufferView)];
        // Unchecked lookups are fine here because readAccessor has already accepted this accessor,
        // its view, its buffer and the full range of bytes.
        const auto& data = model.buffers[static_cast<std::size_t>(view.buffer)].data;
        std::size_t stride = view.byteStride ? view.byteStride : 4;
        std::vector<std::uint32_t> out(a.count);
        for (std::size_t i = 0; i < a.count; ++i)
            std::memcpy(&out[i], data.data() + view.byteOffset + a.byteOffset + i * stride, 4);
        return out;
    }
    std::vector<std::uint32_t> out;
    out.reserve(values->size());
    for (float v : *values) out.push_back(static_cast<std::uint32_t>(v));
    return out;
}

/// The entry `index` names in `list`, or null when it names none.
template <class T>
const T* entryOf(const std::vector<T>& list, int index) {
    // The pointer leads into the list itself, so it holds only as long as the list is neither
    // resized nor destroyed.
    return index >= 0 && static_cast<std::size_t>(index) < list.size() ? &list[static_cast<std::size_t>(index)] : nullptr;
}

/// The nodes a node's MSFT_lod extension names as its coarser versions, finest first; empty without one.
std::vector<int> lodNodes(const tinygltf::Node& node) {
    std::vector<int> ids;
    auto it = node.extensions.find("MSFT_lod");
    // A malformed extension counts as no extension, and entries that are not integers are dropped.
    // The ids themselves are not range-checked, so callers must do that before using them as
    // indices.
    if (it == node.extensions.end() || !it->second.IsObject() || !it->second.Has("ids")) return ids;
    const tinygltf::Value& list = it->second.Get("ids");
    if (!list.IsArray()) return ids;
    for (std::size_t i = 0; i < list.ArrayLen(); ++i)
        if (list.Get(static_cast<int>(i)).IsInt()) ids.push_back(list.Get(static_cast<int>(i)).GetNumberAsInt());
    return ids;
}

// A full matrix takes precedence over separate translation, rotation and scale. Each of those that
// is absent keeps its neutral value, so a bare node yields the identity.
Matrix4x4 localMatrix(const tinygltf::Node& node) {
    Matrix4x4 m;
    if (node.matrix.size() == 16) {
        // glTF stores matrices column by column, as Matrix4x4 does, so the elements are copied in
        // order without transposing.
        for (int i = 0; i < 16; ++i) m.m[i] = static_cast<float>(node.matrix[static_cast<std::size_t>(i)]);
        return m;
    }
    Vector3 t{0, 0, 0}, s{1, 1, 1};
    Quaternion r = Quaternion::identity();
    if (node.translation.size() == 3)
        t = {static_cast<float>(node.translation[0]), static_cast<float>(node.translation[1]),
             static_cast<float>(node.translation[2])};
    if (node.rotation.size() == 4)
        r = Quaternion{static_cast<float>(node.rotation[0]), static_cast<float>(node.rotation[1]),
                       static_cast<float>(node.rotation[2]), static_cast<float>(node.rotation[3])};
    if (node.scale.size() == 3)
        s = {static_cast<float>(node.scale[0]), static_cast<float>(node.scale[1]), static_cast<float>(node.scale[2])};
    return Matrix4x4::trs(t, r, s);
}

// The cache for one load. loadGltf sizes `made` by the file's materials and the other two by its
// images before the first materialOf call, which indexes them without further checks. `tried`
// tells a picture that failed to decode from one not yet asked for, since both have a null entry
// in `pictures`.
struct Materials {
    std::vector<std::shared_ptr<const Material>> made;
    std::vector<std::shared_ptr<const Texture2D>> pictures;  // per image, decoded once
    std::vector<char> tried;
};

// glTF's uv origin is the picture's top-left, ours the bottom-left: v flips.
void applyTransform(const tinygltf::TextureInfo& info, Material& material) {
    auto it = info.extensions.find("KHR_texture_transform");
    if (it == info.extensions.end() || !it->second.IsObject()) return;
    // Gives the fallback unless the key holds exactly two numbers, so a missing or malformed
    // offset or scale is neutral without affecting the other.
    auto pair = [&](const char* key, Vector2 fallback) {
        const tinygltf::Value& v = it->second.Get(key);
        if (!v.IsArray() || v.ArrayLen() != 2 || !v.Get(0).IsNumber() || !v.Get(1).IsNumber()) return fallback;
        return Vector2{static_cast<float>(v.Get(0).GetNumberAsDouble()), static_cast<float>(v.Get(1).GetNumberAsDouble())};
    };
    Vector2 offset = pair("offset", {0, 0}), size = pair("scale", {1, 1});
    if (!std::isfinite(offset.x) || !std::isfinite(offset.y) || !std::isfinite(size.x) || !std::isfinite(size.y)) return;
    // The file samples at offset + scale * (1 - v) counted from the top; flipping that gives (1 -
    // scale - offset) + scale * v. With a y offset of 0.25 and scale 0.5 the new offset is 0.25:
    // our v = 0 is the file's v = 1, which lands at 0.75 from the top, or 0.25 from the bottom.
    material.setMainTextureOffset({offset.x, 1.0f - size.y - offset.y});
    material.setMainTextureScale(size);
}

// Gives the material for a primitive, making it on first use. Primitives that name the same
// material share one object. An index that names none gets a new default material, which is not
// cached and is no error.
std::shared_ptr<const Material> materialOf(const tinygltf::Model& model, int index, const std::string& source,
                                           Materials& cache, std::vector<std::string>& warnings) {
    if (index < 0 || static_cast<std::size_t>(index) >= model.materials.size())
        return std::make_shared<const Material>("Default-Material");
    auto& slot = cache.made[static_cast<std::size_t>(index)];
    if (slot) return slot;
    const tinygltf::Material& m = model.materials[static_cast<std::size_t>(index)];
    const auto& factor = m.pbrMetallicRoughness.baseColorFactor;
    Color colour = Color::white();
    if (factor.size() == 4)
        colour = {static_cast<float>(factor[0]), static_cast<float>(factor[1]), static_cast<float>(factor[2]),
                  static_cast<float>(factor[3])};
    // An unnamed material is named by its index, for example "material 3".
    auto material = std::make_shared<Material>(m.name.empty() ? "material " + std::to_string(index) : m.name, colour);
    const tinygltf::TextureInfo& info = m.pbrMetallicRoughness.baseColorTexture;
    if (info.index >= 0 && static_cast<std::size_t>(info.index) < model.textures.size()) {
        int image = model.textures[static_cast<std::size_t>(info.index)].source;
        if (image >= 0 && static_cast<std::size_t>(image) < model.images.size()) {
            auto i = static_cast<std::size_t>(image);
            if (!cache.tried[i]) {
                // Set before decoding, so a picture that fails is tried and warned about once,
                // however many materials refer to it. Those materials are still made, with their
                // colour alone.
                cache.tried[i] = 1;
                auto picture = std::make_shared<Texture2D>(1, 1);
                if (ImageLoadResult loaded = picture->loadImage(model.images[i].image))
                    cache.pictures[i] = std::move(picture);
                else
                    warnings.push_back(source + ": picture " + std::to_string(image) + " not used: " + loaded.error);
            }
            if (cache.pictures[i]) {
                material->setMainTexture(cache.pictures[i]);
                // The transform is applied only together with a picture; without one there is
                // nothing for it to move.
                applyTransform(info, *material);
            }
        }
    }
    // Stored last, once the material is complete. From here on it is shared through a pointer to
    // const, so changes belong above this line.
    slot = material;
    return slot;
}

// One primitive as a mesh. Null with `why` empty: not triangles, left out;
// null with a reason in `why`: the file is refused.
std::shared_ptr<const Mesh> primitiveMesh(const tinygltf::Model& model, const tinygltf::Primitive& primitive,
                                          const std::string& name, const tinygltf::Skin* skin, const Matrix4x4& place,
                                          std::string& why) {
    // tinygltf leaves the mode at -1 when the file names none, and glTF's default is triangles.
    // This return leaves `why` untouched, so callers must pass it in empty to tell skipping from
    // refusal.
    if (primitive.mode != TINYGLTF_MODE_TRIANGLES && primitive.mode != -1) return nullptr;
    auto attribute = [&](const char* key) {
        auto it = primitive.attributes.find(key);
        return it == primitive.attributes.end() ? -1 : it->second;
    };
    auto refuse = [&](std::string fault) {
        why = std::move(fault);
        return nullptr;
    };
    if (attribute("POSITION") < 0) return refuse(name + ": a primitive has no positions");
    Mesh::Data data;
    data.name = name;
    std::optional<std::vector<float>> p = readAccessor(model, attribute("POSITION"), 3, "POSITION", why);
    if (!p) return nullptr;
    // The vertex count that the generated indices and the joint and weight checks below are
    // measured against.
    const std::size_t n = p->size() / 3;
    for (std::size_t i = 0; i < n; ++i) data.positions.push_back({(*p)[i * 3], (*p)[i * 3 + 1], (*p)[i * 3 + 2]});
    if (attribute("NORMAL") >= 0) {
        std::optional<std::vector<float>> v = readAccessor(model, attribute("NORMAL"), 3, "NORMAL", why);
        if (!v) return nullptr;
        for (std::size_t i = 0; i < v->size() / 3; ++i)
            data.normals.push_back({(*v)[i * 3], (*v)[i * 3 + 1], (*v)[i * 3 + 2]});
    }
    if (attribute("TEXCOORD_0") >= 0) {
        std::optional<std::vector<float>> v = readAccessor(model, attribute("TEXCOORD_0"), 2, "TEXCOORD_0", why);
        if (!v) return nullptr;
        // Flips v to our bottom-left origin: 0.2 from the top becomes 0.8. applyTransform relies
        // on this flip when it converts an offset.
        for (std::size_t i = 0; i < v->size() / 2; ++i) data.uvs.push_back({(*v)[i * 2], 1.0f - (*v)[i * 2 + 1]});
    }
    if (primitive.indices >= 0) {
        std::optional<std::vector<std::uint32_t>> indices = readIndices(model, primitive.indices, why);
        if (!indices) return nullptr;
        data.indices = std::move(*indices);
    } else {
        // Without indices the vertices are used in order, each run of three forming a triangle.
        for (std::size_t i = 0; i < n; ++i) data.indices.push_back(static_cast<std::uint32_t>(i));
    }
    // Skinning needs the skin and both attributes; if one is missing the primitive is treated as
    // rigid. The skinned branch ignores `place`, because in glTF the joints alone position a
    // skinned mesh and applying the node's placement as well would move it twice.
    if (skin && attribute("JOINTS_0") >= 0 && attribute("WEIGHTS_0") >= 0) {
        std::optional<std::vector<float>> joints = readAccessor(model, attribute("JOINTS_0"), 4, "JOINTS_0", why);
        if (!joints) return nullptr;
        std::optional<std::vector<float>> weights = readAccessor(model, attribute("WEIGHTS_0"), 4, "WEIGHTS_0", why);
        if (!weights) return nullptr;
        // The loop below reads four values for each vertex from both arrays, so both must match
        // the vertex count exactly.
        if (joints->size() != n * 4 || weights->size() != n * 4)
            return refuse(name + ": joints or weights per vertex missing");
        for (std::size_t i = 0; i < n; ++i) {
            BoneWeight w;
            float sum = 0;
            for (int k = 0; k < 4; ++k) {
                w.bones[k] = static_cast<int>((*joints)[i * 4 + k]);
                w.weights[k] = std::max((*weights)[i * 4 + k], 0.0f);
                // A slot without weight may hold any joint number. It is pointed at bone 0 so that
                // an unused, out-of-range number does not get the mesh refused.
                if (w.weights[k] == 0) w.bones[k] = 0;
                sum += w.weights[k];
            }
            // Scales the weights to a sum of 1: 2, 1, 1, 0 become 0.5, 0.25, 0.25, 0. When the sum
            // is practically zero the division would blow up, so the vertex gets a default
            // BoneWeight instead.
            if (sum > 1e-6f)
                for (float& x : w.weights) x /= sum;
            else
                w = BoneWeight{};
            data.boneWeights.push_back(w);
        }
        for (int joint : skin->joints) {
            if (joint < 0 || static_cast<std::size_t>(joint) >= model.nodes.size())
                return refuse(name + ": a joint names no node");
            // Names are stored in the skin's joint order, because the joint numbers on the
            // vertices index that list and the bind poses below follow it too. The names also
            // decide later whether a coarser version fits this mesh.
            data.boneNames.push_back(model.nodes[static_cast<std::size_t>(joint)].name);
        }
        if (skin->inverseBindMatrices >= 0) {
            std::optional<std::vector<float>> m =
                readAccessor(model, skin->inverseBindMatrices, 16, "inverseBindMatrices", why);
            if (!m) return nullptr;
            if (m->size() != skin->joints.size() * 16)
                return refuse(name + ": one inverse bind matrix per joint expected");
            for (std::size_t j = 0; j < skin->joints.size(); ++j) {
                Matrix4x4 bind;
                std::memcpy(bind.m, &(*m)[j * 16], sizeof bind.m);
                data.bindPoses.push_back(bind);
            }
        } else {
            // glTF takes absent inverse bind matrices as identities, so each joint gets one.
            data.bindPoses.assign(skin->joints.size(), Matrix4x4{});
        }
    } else {
        // Rigid parts sit where the file puts them.
        if (!(place == Matrix4x4{})) {
            for (Vector3& v : data.positions) v = place.multiplyPoint(v);
            // Reading the inverse with row and column swapped below gives its transpose. For a
            // placement that doubles x, a normal along (1, 1, 0) becomes (0.5, 1, 0) before it is
            // brought back to unit length, which keeps it perpendicular to the stretched surface.
            Matrix4x4 normalMatrix = place.inverse();
            for (Vector3& v : data.normals) {
                // The inverse transpose carries normals through a scaled placement.
                Vector3 t{normalMatrix(0, 0) * v.x + normalMatrix(1, 0) * v.y + normalMatrix(2, 0) * v.z,
                          normalMatrix(0, 1) * v.x + normalMatrix(1, 1) * v.y + normalMatrix(2, 1) * v.z,
                          normalMatrix(0, 2) * v.x + normalMatrix(1, 2) * v.y + normalMatrix(2, 2) * v.z};
                float length = t.magnitude();
                // A normal too short to have a direction would divide by nearly zero, so it is
                // replaced by straight up.
                v = length > 1e-8f ? t * (1 / length) : Vector3{0, 1, 0};
            }
        }
    }
    // Mesh::create throws at data it cannot hold (an index past the vertices,
    // a bone the skin lacks); here that is the file's fault, so it is a reason.
    try {
        return Mesh::create(std::move(data));
    } catch (const std::invalid_argument& e) {
        return refuse(e.what());
    }
}

}  // namespace

// Reads one model held wholly in memory. `source` serves only to label errors and warnings. Each
// early return fills `error`, and `ok` is set to true on the last path alone.
GltfLoadResult loadGltf(std::span<const std::uint8_t> bytes, const std::string& source) {
    GltfLoadResult result;
    tinygltf::TinyGLTF reader;
    // tinygltf's own picture decoder is compiled out, so this loader must be in place before
    // parsing starts.
    reader.SetImageLoader(keepEncoded, nullptr);
    // No file system: a model is one self-contained file.
    tinygltf::FsCallbacks fs{};
    fs.FileExists = [](const std::string&, void*) { return false; };
    fs.ExpandFilePath = [](const std::string& path, void*) { return path; };
    fs.ReadWholeFile = [](std::vector<unsigned char>*, std::string* err, const std::string& path, void*) {
        if (err) *err = "external file " + path + " not allowed";
        return false;
    };
    fs.WriteWholeFile = [](std::string* err, const std::string&, const std::vector<unsigned char>&, void*) {
        if (err) *err = "writing not allowed";
        return false;
    };
    reader.SetFsCallbacks(fs);
    tinygltf::Model model;
    std::string err, warn;
    // Binary files open with the four letters glTF; anything else is parsed as JSON text. The size
    // is tested first so that a shorter input is not read past its end.
    bool binary = bytes.size() >= 4 && std::memcmp(bytes.data(), "glTF", 4) == 0;
    // The parser takes the length as a 32-bit number, and a larger size would be cut down silently
    // by the casts below.
    if (bytes.size() > 0xffffffffu) {
        result.error = source + ": file too large";
        return result;
    }
    bool read = false;
    try {
        read = binary ? reader.LoadBinaryFromMemory(&model, &err, &warn, bytes.data(),
                                                    static_cast<unsigned int>(bytes.size()))
                      : reader.LoadASCIIFromString(&model, &err, &warn, reinterpret_cast<const char*>(bytes.data()),
                                                   static_cast<unsigned int>(bytes.size()), "");
    } catch (const std::exception& e) {
        // An exception leaves `read` false, so it ends in the same error as an ordinary parse
        // failure.
        err = e.what();
    }
    if (!read) {
        // The parser's message can end in line breaks, so trailing breaks and spaces are trimmed
        // from the finished error.
        result.error = source + ": not a usable glTF file" + (err.empty() ? "" : ": " + err);
        while (!result.error.empty() && (result.error.back() == '\n' || result.error.back() == ' ')) result.error.pop_back();
        return result;
    }
    Materials materials;
    materials.made.resize(model.materials.size());
    materials.pictures.resize(model.images.size());
    materials.tried.assign(model.images.size(), 0);
    std::vector<char> seen(model.nodes.size(), 0);
    // Nodes that are another's coarser version are drawn through it, never on their own.
    std::vector<char> lodOnly(model.nodes.size(), 0);
    // Collected for all nodes before the walk begins, since a coarser node may be reached before
    // the node that refers to it.
    for (const auto& node : model.nodes)
        for (int id : lodNodes(node))
            if (id >= 0 && static_cast<std::size_t>(id) < lodOnly.size()) lodOnly[static_cast<std::size_t>(id)] = 1;
    std::string why;
    auto refuse = [&](const char* fault) {
        why = fault;
        return false;
    };
    // The coarser versions an artist made (MSFT_lod) become the mesh's chain of coarse copies,
    // the last one going on with copies of its own; without them the copies are made here.
    auto withLods = [&](const tinygltf::Node& node, const Matrix4x4& parent, std::size_t primitive,
                        std::shared_ptr<const Mesh> base, const std::string& partName) -> std::shared_ptr<const Mesh> {
        // The chain runs from finest to coarsest and starts with the mesh already made, so a node
        // without the extension simply has a chain of one.
        std::vector<std::shared_ptr<const Mesh>> chain{base};
        for (int id : lodNodes(node)) {
            const tinygltf::Node* lod = entryOf(model.nodes, id);
            const tinygltf::Mesh* mesh = lod ? entryOf(model.meshes, lod->mesh) : nullptr;
            std::shared_ptr<const Mesh> made;
            if (mesh && primitive < mesh->primitives.size()) {
                // The primitive with the same number in the coarser mesh is taken as the
                // counterpart. Its node is placed under the finer node's parent, not under the
                // finer node, so the two are siblings and the finer node's own transform is not
                // applied to it.
                made = primitiveMesh(model, mesh->primitives[primitive], mesh->name.empty() ? lod->name : mesh->name,
                                     entryOf(model.skins, lod->skin), parent * localMatrix(*lod), why);
                // Unreadable data in a coarser version refuses the whole file, whereas one that
                // merely does not match is left out with a warning below.
                if (!why.empty()) return nullptr;
            }
            // A coarser version is drawn with the finer one's bones: it must name the same ones.
            if (!made || made->boneNames() != base->boneNames()) {
                result.model.warnings.push_back(source + ": " + partName + ": level of detail " + std::to_string(id) +
                                                " is not a coarser copy of it, left out");
                // The chain ends at the first mismatch, so later versions are dropped as well,
                // even if they would have matched.
                break;
            }
            chain.push_back(made);
        }
        std::shared_ptr<const Mesh> coarse = withCoarseCopy(chain.back());
        // Meshes are const once made, so each is rebuilt from a copy of its data with the next
        // coarser one attached. This has to run from coarse to fine, as each link needs the
        // finished one behind it: with three meshes i takes 1, then 0. With one mesh the loop does
        // not run and the result of withCoarseCopy is returned.
        for (std::size_t i = chain.size() - 1; i-- > 0;) {
            Mesh::Data data = chain[i]->data();
            data.coarse = coarse;
            coarse = Mesh::create(std::move(data));
        }
        return coarse;
    };
    // Walks a node and its children; false (with `why`) stops the whole read.
    std::function<bool(int, const Matrix4x4&, int)> visit = [&](int index, const Matrix4x4& parent, int depth) {
        if (index < 0 || static_cast<std::size_t>(index) >= model.nodes.size()) return refuse("a node names no node");
        // glTF nodes form a strict tree, so reaching a node a second time is refused, whether
        // through a loop or through two parents. The depth limit keeps a very long chain of nodes
        // from exhausting the call stack through recursion.
        if (seen[static_cast<std::size_t>(index)] || depth > 256) return refuse("the node hierarchy loops");
        seen[static_cast<std::size_t>(index)] = 1;
        const tinygltf::Node& node = model.nodes[static_cast<std::size_t>(index)];
        Matrix4x4 here = parent * localMatrix(node);
        // Returning before the children are visited leaves out the whole subtree of a coarser
        // version. It is not a failure, so the walk goes on with the siblings.
        if (lodOnly[static_cast<std::size_t>(index)]) return true;
        if (node.mesh >= 0) {
            if (static_cast<std::size_t>(node.mesh) >= model.meshes.size()) return refuse("a node names no mesh");
            const tinygltf::Mesh& mesh = model.meshes[static_cast<std::size_t>(node.mesh)];
            const tinygltf::Skin* skin = nullptr;
            if (node.skin >= 0) {
                if (static_cast<std::size_t>(node.skin) >= model.skins.size()) return refuse("a node names no skin");
                skin = &model.skins[static_cast<std::size_t>(node.skin)];
            }
            std::string name = !mesh.name.empty() ? mesh.name : !node.name.empty() ? node.name
                                                                                      : "mesh " + std::to_string(node.mesh);
            for (std::size_t p = 0; p < mesh.primitives.size(); ++p) {
                // The first primitive keeps the plain name and later ones get a number: "body",
                // "body/1", "body/2".
                std::string partName = p == 0 ? name : name + "/" + std::to_string(p);
                auto made = primitiveMesh(model, mesh.primitives[p], partName, skin, here, why);
                // `why` must be looked at before the null test, because primitiveMesh returns null
                // both for a refusal and for a primitive that is only skipped.
                if (!why.empty()) return false;
                if (!made) {
                    result.model.warnings.push_back(source + ": " + partName + ": not triangles, left out");
                    continue;
                }
                made = withLods(node, parent, p, made, partName);
                if (!why.empty()) return false;
                result.model.parts.push_back(
                    {partName, made, materialOf(model, mesh.primitives[p].material, source, materials, result.model.warnings)});
            }
        }
        for (int child : node.children)
            if (!visit(child, here, depth + 1)) return false;
        return true;
    };
    std::vector<int> roots;
    // An unset default scene is negative and falls back to the first one.
    int scene = model.defaultScene >= 0 ? model.defaultScene : 0;
    if (static_cast<std::size_t>(scene) < model.scenes.size()) {
        roots = model.scenes[static_cast<std::size_t>(scene)].nodes;
    } else {
        // No scene: every node nobody parents is a root.
        std::vector<char> child(model.nodes.size(), 0);
        for (const auto& node : model.nodes)
            for (int c : node.children)
                if (c >= 0 && static_cast<std::size_t>(c) < child.size()) child[static_cast<std::size_t>(c)] = 1;
        // If each node is some other node's child, as in a closed loop, no root is found and the
        // load ends with the error about holding no triangle mesh.
        for (std::size_t i = 0; i < model.nodes.size(); ++i)
            if (!child[i]) roots.push_back(static_cast<int>(i));
    }
    for (int root : roots)
        if (!visit(root, Matrix4x4{}, 0)) {
            // Parts gathered before the fault are thrown away, so a refused file does not hand
            // over half a model. Warnings collected so far stay.
            result.model.parts.clear();
            result.error = source + ": " + why;
            return result;
        }
    // Lists the materials in file order, including those no part uses. Ones already made come from
    // the cache, so they are the same objects the parts hold; the rest are made now, which may
    // decode more pictures and add warnings.
    for (std::size_t m = 0; m < model.materials.size(); ++m)
        result.model.materials.push_back(materialOf(model, static_cast<int>(m), source, materials, result.model.warnings));
    if (result.model.parts.empty()) {
        result.error = source + ": holds no triangle mesh";
        return result;
    }
    if (!warn.empty()) result.model.warnings.push_back(source + ": " + warn);
    result.ok = true;
    return result;
}

}  // namespace engine

#include "content/world_textures.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/render/texture_painting.h"

namespace content::world_textures {

namespace {

struct Rgb {
    float r, g, b;
};

using engine::painting::noise;
using engine::painting::paint;

// Cracks of dark energy in the ground: a glowing net on a clear picture.
std::shared_ptr<const engine::Texture2D> cracks() {
    return paint(128, 128, [](int x, int y, float c[4]) {
        float u = (static_cast<float>(x) + 0.5f) / 64 - 1, v = (static_cast<float>(y) + 0.5f) / 64 - 1;
        float r = std::sqrt(u * u + v * v);
        float a = std::atan2(v, u);
        // Jagged rays out from the centre, with a ring of side cracks.
        float wobble = (noise(r * 6, a * 2, 5) - 0.5f) * 0.5f;
        float rays = std::fabs(std::sin((a + wobble) * 4.5f));
        float ray = 1 - std::clamp((rays - 0.0f) / (0.06f + 0.05f * r), 0.0f, 1.0f);
        float ringLine = 1 - std::clamp(std::fabs(r - 0.6f + (noise(a * 3, 1, 9) - 0.5f) * 0.15f) / 0.025f, 0.0f, 1.0f);
        float line = std::max(ray * (r > 0.12f ? 1.0f : 0.0f), ringLine * 0.8f) * (1 - std::clamp((r - 0.85f) / 0.15f, 0.0f, 1.0f));
        c[0] = 0.55f + 0.4f * line;
        c[1] = 0.2f + 0.3f * line;
        c[2] = 0.95f;
        c[3] = line;
    });
}

// A scorch mark: soot darkest in the middle, ragged at its edge.
std::shared_ptr<const engine::Texture2D> scorch() {
    return paint(128, 128, [](int x, int y, float c[4]) {
        float u = (static_cast<float>(x) + 0.5f) / 64 - 1, v = (static_cast<float>(y) + 0.5f) / 64 - 1;
        float r = std::sqrt(u * u + v * v) + (noise(static_cast<float>(x) / 10, static_cast<float>(y) / 10, 3) - 0.5f) * 0.35f;
        float a = std::clamp(1 - r, 0.0f, 1.0f);
        c[0] = c[1] = c[2] = 0.06f + 0.05f * noise(static_cast<float>(x) / 4, static_cast<float>(y) / 4, 4);
        c[3] = std::clamp(a * 1.6f, 0.0f, 0.92f);
    });
}

// One storey and one window of a facade, 4 m wide and 3.5 m high (the materials
// map it by world metres): wall with a little grain, a window with frame and
// sill, lit glass on some styles.
struct Facade {
    Rgb wall, frame, glass;
    float windowWidth, windowHeight;  // of the tile, 0..1
};

std::shared_ptr<const engine::Texture2D> facade(const Facade& f, int seed) {
    return paint(64, 64, [f, seed](int x, int y, float c[4]) {
        const float u = (static_cast<float>(x) + 0.5f) / 64, v = (static_cast<float>(y) + 0.5f) / 64;  // v down
        const float grain = 0.93f + 0.07f * noise(static_cast<float>(x) / 3, static_cast<float>(y) / 3, seed);
        Rgb out{f.wall.r * grain, f.wall.g * grain, f.wall.b * grain};
        const float wx0 = 0.5f - f.windowWidth / 2, wx1 = 0.5f + f.windowWidth / 2;
        const float wy0 = 0.22f, wy1 = 0.22f + f.windowHeight;
        const float border = 0.035f;
        if (u > wx0 - border && u < wx1 + border && v > wy0 - border && v < wy1 + border) out = f.frame;
        if (u > wx0 && u < wx1 && v > wy0 && v < wy1) {
            // Sky reflected at the top of the pane, darker below.
            const float t = (v - wy0) / (wy1 - wy0);
            out = {f.glass.r * (1.15f - 0.45f * t), f.glass.g * (1.15f - 0.45f * t), f.glass.b * (1.15f - 0.4f * t)};
            if (std::fabs(u - 0.5f) < 0.012f) out = f.frame;  // the mullion
        }
        // The floor line between storeys.
        if (v > 0.95f) out = {out.r * 0.72f, out.g * 0.72f, out.b * 0.72f};
        c[0] = out.r, c[1] = out.g, c[2] = out.b, c[3] = 1;
    });
}

std::shared_ptr<const engine::Texture2D> facadeA() {
    return facade({{0.72f, 0.62f, 0.50f}, {0.90f, 0.88f, 0.84f}, {0.30f, 0.42f, 0.55f}, 0.45f, 0.55f}, 21);
}
std::shared_ptr<const engine::Texture2D> facadeB() {
    return facade({{0.55f, 0.33f, 0.26f}, {0.85f, 0.82f, 0.75f}, {0.26f, 0.36f, 0.46f}, 0.35f, 0.6f}, 22);
}
std::shared_ptr<const engine::Texture2D> facadeC() {
    return facade({{0.78f, 0.80f, 0.82f}, {0.25f, 0.27f, 0.30f}, {0.40f, 0.55f, 0.62f}, 0.8f, 0.62f}, 23);
}

// Tar and gravel, with a few darker patches.
std::shared_ptr<const engine::Texture2D> roof() {
    return paint(64, 64, [](int x, int y, float c[4]) {
        float n = 0.85f + 0.15f * noise(static_cast<float>(x) / 2, static_cast<float>(y) / 2, 41) -
                  0.1f * noise(static_cast<float>(x) / 12, static_cast<float>(y) / 12, 42);
        c[0] = 0.36f * n, c[1] = 0.35f * n, c[2] = 0.34f * n, c[3] = 1;
    });
}

// Asphalt with a dashed centre line and solid edge lines; `along` is the
// picture's axis the road runs on (u for streets along x, v for those along z).
std::shared_ptr<const engine::Texture2D> asphalt(bool alongU) {
    return paint(128, 128, [alongU](int x, int y, float c[4]) {
        const int l = alongU ? x : y, a = alongU ? y : x;  // along, across
        const float across = (static_cast<float>(a) + 0.5f) / 128, along = (static_cast<float>(l) + 0.5f) / 128;
        float n = 0.88f + 0.12f * noise(static_cast<float>(x) / 1.5f, static_cast<float>(y) / 1.5f, 51) -
                  0.06f * noise(static_cast<float>(x) / 16, static_cast<float>(y) / 16, 52);
        float g = 0.19f * n;
        Rgb out{g, g, g * 1.05f};
        const bool centre = std::fabs(across - 0.5f) < 0.012f && along < 0.55f;
        const bool edge = std::fabs(across - 0.06f) < 0.01f || std::fabs(across - 0.94f) < 0.01f;
        if (centre) out = {0.92f, 0.82f, 0.35f};
        if (edge) out = {0.88f, 0.88f, 0.86f};
        c[0] = out.r, c[1] = out.g, c[2] = out.b, c[3] = 1;
    });
}
std::shared_ptr<const engine::Texture2D> asphaltX() { return asphalt(true); }
std::shared_ptr<const engine::Texture2D> asphaltZ() { return asphalt(false); }

// A marking painted on the street's asphalt: drawn flat (low), it takes the
// street's own colour, so it disappears into the road as the lane lines do.
std::shared_ptr<const engine::Texture2D> onTheRoad(const std::shared_ptr<const engine::Texture2D>& marking) {
    const auto road = asphaltX()->pixels();
    double sum[3] = {0, 0, 0};
    for (std::size_t i = 0; i < road.size(); i += 4)
        for (int k = 0; k < 3; ++k) sum[k] += road[i + k];
    const double n = static_cast<double>(road.size() / 4) * 255;
    auto made = std::make_shared<engine::Texture2D>(*marking);
    made->setFlatColour(engine::Color{static_cast<float>(sum[0] / n), static_cast<float>(sum[1] / n),
                                      static_cast<float>(sum[2] / n), 1});
    return made;
}

// A zebra crossing on one arm of a crossing, 3 m along the road (u) by its 8 m
// width (v): white bars half a metre wide, half a metre apart, worn a little
// where the wheels run, on the same asphalt as the street.
std::shared_ptr<const engine::Texture2D> zebra() {
    return onTheRoad(paint(48, 128, [](int x, int y, float c[4]) {
        const float along = (static_cast<float>(x) + 0.5f) / 48 * 3, across = (static_cast<float>(y) + 0.5f) / 128 * 8;
        float n = 0.88f + 0.12f * noise(static_cast<float>(x) / 1.5f, static_cast<float>(y) / 1.5f, 51) -
                  0.06f * noise(static_cast<float>(x) / 16, static_cast<float>(y) / 16, 52);
        float g = 0.19f * n;
        Rgb out{g, g, g * 1.05f};
        const float bar = std::fmod(across - 0.75f + 10, 1.0f);
        const bool painted = along > 0.15f && along < 2.85f && across > 0.75f && across < 7.25f && bar < 0.5f;
        if (painted) {
            const float wear = 0.82f + 0.18f * noise(static_cast<float>(x) / 3, static_cast<float>(y) / 3, 71);
            out = {0.9f * wear, 0.9f * wear, 0.88f * wear};
        }
        c[0] = out.r, c[1] = out.g, c[2] = out.b, c[3] = 1;
    }));
}

// A lane arrow, 3 m along its lane (u) by 1.2 m across (v): two white chevrons
// 1.5 m apart pointing toward -u on the street's asphalt. The picture repeats
// along u, so the arrow's scrolling offset runs the chevrons down the lane.
std::shared_ptr<const engine::Texture2D> arrow() {
    return onTheRoad(paint(64, 32, [](int x, int y, float c[4]) {
        const float along = (static_cast<float>(x) + 0.5f) / 64 * 3, across = (static_cast<float>(y) + 0.5f) / 32 * 1.2f - 0.6f;
        float n = 0.88f + 0.12f * noise(static_cast<float>(x) / 1.5f, static_cast<float>(y) / 1.5f, 51) -
                  0.06f * noise(static_cast<float>(x) / 16, static_cast<float>(y) / 16, 52);
        float g = 0.19f * n;
        Rgb out{g, g, g * 1.05f};
        // Each chevron's tip is at 0.4 m into its 1.5 m; its arms sweep back at 45 degrees.
        const float behindTip = std::fmod(along - 0.4f + 15, 1.5f);
        if (std::fabs(behindTip - std::fabs(across)) < 0.13f && std::fabs(across) < 0.45f) {
            const float wear = 0.82f + 0.18f * noise(static_cast<float>(x) / 3, static_cast<float>(y) / 3, 73);
            out = {0.9f * wear, 0.9f * wear, 0.88f * wear};
        }
        c[0] = out.r, c[1] = out.g, c[2] = out.b, c[3] = 1;
    }));
}

// A block's pavement: 2 m slabs inside, a pale kerb all round its edge.
std::shared_ptr<const engine::Texture2D> pavement() {
    return paint(256, 256, [](int x, int y, float c[4]) {
        const float fx = static_cast<float>(x), fy = static_cast<float>(y);
        float n = 0.92f + 0.08f * noise(fx / 2, fy / 2, 61);
        float g = 0.58f * n;
        // Slab joints every 12 pixels (about 2 m on a 42 m block).
        if (x % 12 == 0 || y % 12 == 0) g *= 0.8f;
        const int edge = std::min({x, y, 255 - x, 255 - y});
        if (edge < 4) g = 0.72f * n;             // the kerb stones
        if (edge == 4) g *= 0.55f;              // the kerb's joint with the slabs
        c[0] = g, c[1] = g, c[2] = g * 0.98f, c[3] = 1;
    });
}

struct Entry {
    const char* name;
    std::shared_ptr<const engine::Texture2D> (*make)();
};

const Entry kEntries[] = {{"Cracks", cracks},    {"Scorch", scorch},     {"FacadeA", facadeA},
                          {"FacadeB", facadeB}, {"FacadeC", facadeC}, {"Roof", roof},
                          {"AsphaltX", asphaltX}, {"AsphaltZ", asphaltZ}, {"Pavement", pavement},
                          {"Zebra", zebra},       {"Arrow", arrow}};

}  // namespace

std::shared_ptr<const engine::Texture2D> byName(const std::string& name) {
    static std::map<std::string, std::shared_ptr<const engine::Texture2D>> made;
    if (auto it = made.find(name); it != made.end()) return it->second;
    for (const Entry& e : kEntries)
        if (name == e.name) return made[name] = e.make();
    return nullptr;
}

const std::vector<std::string>& names() {
    static const std::vector<std::string> all = engine::painting::namesOf(kEntries);
    return all;
}

}  // namespace content::world_textures

#include "content/world_textures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>

namespace content::world_textures {

namespace {

struct Rgb {
    float r, g, b;
};

float hash(int x, int y, int seed) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u +
                      static_cast<std::uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<float>((h ^ (h >> 16)) & 0xffff) / 65535.0f;
}

float noise(float x, float y, int seed) {
    int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
    float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    float a = hash(x0, y0, seed) + (hash(x0 + 1, y0, seed) - hash(x0, y0, seed)) * sx;
    float b = hash(x0, y0 + 1, seed) + (hash(x0 + 1, y0 + 1, seed) - hash(x0, y0 + 1, seed)) * sx;
    return a + (b - a) * sy;
}

std::uint8_t byte(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }

using Painter = std::function<void(int x, int y, float rgba[4])>;

std::shared_ptr<const engine::Texture2D> paint(int w, int h, const Painter& painter) {
    auto t = std::make_shared<engine::Texture2D>(w, h);
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float c[4] = {1, 1, 1, 1};
            painter(x, y, c);
            std::size_t at = (static_cast<std::size_t>(y) * w + x) * 4;
            for (int k = 0; k < 4; ++k) px[at + k] = byte(c[k]);
        }
    t->setPixels(px);
    return t;
}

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

struct Entry {
    const char* name;
    std::shared_ptr<const engine::Texture2D> (*make)();
};

const Entry kEntries[] = {{"Cracks", cracks}, {"Scorch", scorch}};

}  // namespace

std::shared_ptr<const engine::Texture2D> byName(const std::string& name) {
    static std::map<std::string, std::shared_ptr<const engine::Texture2D>> made;
    if (auto it = made.find(name); it != made.end()) return it->second;
    for (const Entry& e : kEntries)
        if (name == e.name) return made[name] = e.make();
    return nullptr;
}

const std::vector<std::string>& names() {
    static const std::vector<std::string> all = [] {
        std::vector<std::string> out;
        for (const Entry& e : kEntries) out.emplace_back(e.name);
        return out;
    }();
    return all;
}

}  // namespace content::world_textures

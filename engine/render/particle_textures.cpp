#include "engine/render/particle_textures.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

#include "engine/render/texture_painting.h"

namespace engine::particle_textures {

namespace {

using painting::smooth;

// Three octaves of noise tiling across a 0..1 frame.
float fbm(float x, float y, int seed) {
    return 0.6f * painting::noise(x * 4, y * 4, seed, 4) + 0.3f * painting::noise(x * 8, y * 8, seed + 1, 8) +
           0.1f * painting::noise(x * 16, y * 16, seed + 2, 16);
}

using Shader = std::function<void(float u, float v, int frame, float rgba[4])>;

// A picture of side × side frames, each `cell` pixels; u, v run -1..1 across a frame,
// and each pixel starts white and clear.
std::shared_ptr<const Texture2D> paint(int cell, int side, const Shader& shader) {
    return painting::paint(cell * side, cell * side, [&](int x, int y, float c[4]) {
        auto across = [cell](int at) { return (static_cast<float>(at % cell) + 0.5f) / static_cast<float>(cell) * 2 - 1; };
        c[3] = 0;
        shader(across(x), across(y), (y / cell) * side + x / cell, c);
    });
}

void softDisc(float u, float v, int, float c[4]) {
    float r = std::sqrt(u * u + v * v);
    float a = 1 - smooth(0.0f, 1.0f, r);
    c[3] = a * a;
}

// v runs down the picture: tongues rise toward v = -1.
void flame(float u, float v, int frame, float c[4]) {
    float up = (1 - v) * 0.5f;  // 0 at the bottom, 1 at the top
    float n = fbm(u * 0.5f + 0.5f + static_cast<float>(frame) * 0.27f, up + static_cast<float>(frame) * 0.41f, 7 + frame);
    float width = 0.75f * (1 - up) * (1 - up) + 0.12f;
    float body = 1 - smooth(width * 0.55f, width, std::fabs(u + (n - 0.5f) * 0.5f * up));
    float base = smooth(0.98f, 0.6f, v);
    float top = 1 - smooth(0.75f, 0.97f, up);
    float a = body * base * top * smooth(0.2f, 0.55f, n + 0.35f * (1 - up)) * (1 - smooth(0.8f, 0.97f, std::fabs(u)));
    float heat = std::clamp(a * (1.2f - up), 0.0f, 1.0f);
    c[0] = 1;
    c[1] = 0.45f + 0.55f * heat;
    c[2] = 0.1f + 0.75f * heat * heat;
    c[3] = std::clamp(a * 1.3f, 0.0f, 1.0f);
}

void smoke(float u, float v, int frame, float c[4]) {
    float r = std::sqrt(u * u + v * v);
    float n = fbm(u * 0.5f + 0.5f, v * 0.5f + 0.5f, 31 + frame * 5);
    // Lumpy inside, but always clear well before the frame's edge so no square ever shows.
    float a = (1 - smooth(0.3f, 0.95f, r + (n - 0.5f) * 0.5f)) * (0.55f + 0.45f * n) * (1 - smooth(0.6f, 0.92f, r));
    float shade = 0.7f + 0.3f * n - 0.15f * v;
    c[0] = c[1] = c[2] = std::clamp(shade, 0.0f, 1.0f);
    c[3] = a;
}

void spark(float u, float v, int, float c[4]) {
    float r = std::sqrt(u * u + v * v);
    float core = std::exp(-r * r * 18);
    float cross = std::exp(-u * u * 220) * (1 - std::fabs(v)) + std::exp(-v * v * 220) * (1 - std::fabs(u));
    float glow = (1 - smooth(0.0f, 1.0f, r)) * 0.35f;
    c[0] = 1;
    c[1] = 0.95f;
    c[2] = 0.8f + 0.2f * core;
    c[3] = std::clamp(core + 0.6f * cross + glow, 0.0f, 1.0f);
}

void snowflake(float u, float v, int, float c[4]) {
    float r = std::sqrt(u * u + v * v);
    float a = std::atan2(v, u);
    // Distance to the nearest of six arms, plus little side twigs halfway out.
    float sector = 3.14159265f / 3;
    float local = std::fmod(a + 3.14159265f * 2 + sector / 2, sector) - sector / 2;
    float arm = std::fabs(std::sin(local)) * r;
    float twig = std::fabs(std::sin(std::fabs(local) - 0.6f)) * std::fabs(r - 0.55f) * 4 + std::fabs(r - 0.55f);
    float line = std::min(arm, twig * 0.5f + (r > 0.75f || r < 0.35f ? 1.0f : 0.0f));
    float shape = (1 - smooth(0.03f, 0.09f, line)) * (1 - smooth(0.8f, 0.95f, r));
    float centre = 1 - smooth(0.08f, 0.18f, r);
    c[3] = std::clamp(std::max(shape, centre), 0.0f, 1.0f);
}

void shard(float u, float v, int, float c[4]) {
    // A long thin diamond, leaning; one face lit.
    float x = u * 0.8f + v * 0.35f, y = v * 0.9f - u * 0.25f;
    float d = std::fabs(x) / 0.35f + std::fabs(y) / 0.95f;
    float a = 1 - smooth(0.9f, 1.0f, d);
    float lit = x < 0 ? 1.0f : 0.65f;
    float edge = smooth(0.7f, 0.95f, d) * 0.3f;
    c[0] = c[1] = c[2] = std::clamp(lit + edge, 0.0f, 1.0f);
    c[3] = a * 0.95f;
}

struct Entry {
    const char* name;
    int cell;
    int side;
    void (*shader)(float, float, int, float[4]);
};

constexpr Entry kEntries[] = {
    {"SoftDisc", 64, 1, softDisc}, {"Flame", 64, 2, flame},        {"SmokePuff", 64, 2, smoke},
    {"Spark", 32, 1, spark},       {"Snowflake", 32, 1, snowflake}, {"Shard", 32, 1, shard},
};

}  // namespace

std::shared_ptr<const Texture2D> byName(std::string_view name) {
    // Painted once per process, on first ask: a few milliseconds, none at all for a run that draws no particles.
    static std::map<std::string, std::shared_ptr<const Texture2D>, std::less<>> made;
    auto it = made.find(name);
    if (it != made.end()) return it->second;
    for (const Entry& e : kEntries)
        if (name == e.name) return made[e.name] = paint(e.cell, e.side, e.shader);
    return nullptr;
}

const std::vector<std::string>& names() {
    static const std::vector<std::string> all = painting::namesOf(kEntries);
    return all;
}

int sheetSide(std::string_view name) {
    for (const Entry& e : kEntries)
        if (name == e.name) return e.side;
    return 1;
}

}  // namespace engine::particle_textures

/*
 * Makes pictures by arithmetic: hash gives lattice values, noise blends the four around a point,
 * and paint runs a painter over the pixels and stores its channels as bytes. No state is kept
 * between calls.
 */
#include "engine/render/texture_painting.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace engine::painting {

float hash(int x, int y, int seed) {
    // Unsigned arithmetic lets negative coordinates and large products wrap without undefined
    // behaviour.
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u +
                      static_cast<std::uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<float>((h ^ (h >> 16)) & 0xffff) / 65535.0f;
}

float noise(float x, float y, int seed, int period) {
    int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
    // The second modulo brings negatives into range: with period 4, -1 stays -1, then becomes 3.
    auto wrap = [period](int i) { return period > 0 ? ((i % period) + period) % period : i; };
    auto at = [&](int i, int j) { return hash(wrap(i), wrap(j), seed); };
    float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    float a = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
    float b = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
    return a + (b - a) * sy;
}

float smooth(float e0, float e1, float x) {
    // Swapped edges work because both differences change sign: e0 1, e1 0, x 0.25 gives t 0.75 and
    // a result of 0.84375.
    float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// Rounds instead of truncating: 0.5 becomes 127.5, then 128.
std::uint8_t byte(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }

std::shared_ptr<const Texture2D> paint(int width, int height, const Painter& painter) {
    auto texture = std::make_shared<Texture2D>(width, height);
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            float c[4] = {1, 1, 1, 1};
            painter(x, y, c);
            std::size_t at = (static_cast<std::size_t>(y) * width + x) * 4;
            for (int k = 0; k < 4; ++k) pixels[at + k] = byte(c[k]);
        }
    texture->setPixels(pixels);
    return texture;
}

}  // namespace engine::painting

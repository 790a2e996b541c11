#pragma once
// Pictures drawn in code (the particle pictures, the city's surfaces): the noise
// they are grained with and the loop that fills a texture pixel by pixel. The
// same seed always paints the same bytes, so a picture never changes between runs.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/texture2d.h"

namespace engine::painting {

/// A lattice value in 0..1 for each whole (x, y, seed).
float hash(int x, int y, int seed);
/// Smooth value noise in 0..1 over the lattice; with `period` > 0 it tiles every `period` cells.
float noise(float x, float y, int seed, int period = 0);
/// 0 below `e0`, 1 above `e1`, a smooth step between (`e0` > `e1` runs it backwards).
float smooth(float e0, float e1, float x);
/// A channel in 0..1 (clamped) as a byte.
std::uint8_t byte(float v);

/// Sets one pixel's red, green, blue and alpha (0..1); each pixel starts opaque white.
using Painter = std::function<void(int x, int y, float rgba[4])>;
/// A `width` × `height` picture, row by row from the top.
std::shared_ptr<const Texture2D> paint(int width, int height, const Painter& painter);

/// The names of a table of pictures (entries with a `name`), in table order.
template <class Entry, std::size_t N>
std::vector<std::string> namesOf(const Entry (&entries)[N]) {
    std::vector<std::string> out;
    for (const Entry& e : entries) out.emplace_back(e.name);
    return out;
}

}  // namespace engine::painting

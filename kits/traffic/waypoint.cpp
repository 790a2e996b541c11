/*
 * Picks a car's next node by hash and works out a light's state from game time alone, so any
 * number of cars can ask without changing a node.
 */
#include "kits/traffic/waypoint.h"

#include <algorithm>
#include <cmath>

#include "engine/core/property_registry.h"

namespace kits::traffic {

Waypoint::~Waypoint() = default;

Waypoint* Waypoint::pick(std::uint32_t seed, std::uint32_t visits) const {
    if (next.empty()) return nullptr;
    // A small integer hash, so cars do not share one pattern of turns.
    std::uint32_t h = seed * 0x9E3779B1u + visits * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    const std::size_t n = next.size();
    // Starts at the hashed index and goes round the list once, so a dead entry's cars fall to the
    // next live one.
    for (std::size_t k = 0; k < n; ++k)
        if (Waypoint* w = next[(h + k) % n].get()) return w;
    return nullptr;
}

bool Waypoint::open(double time) const {
    if (signalAxis < 0 || !(greenSeconds > 0)) return true;
    // With 8 s green and 5 s clear, half is 13: axis 0 opens at 0 to 8, axis 1 at 13 to 21 of 26
    // s.
    const double half = static_cast<double>(greenSeconds) + std::max(0.0f, clearSeconds);
    double t = std::fmod(time + static_cast<double>(signalOffset), 2 * half);
    // fmod keeps the sign of its input, which a negative offset can make negative.
    if (t < 0) t += 2 * half;
    const double start = signalAxis == 0 ? 0.0 : half;
    return t >= start && t < start + static_cast<double>(greenSeconds);
}

namespace {
const bool kRegistered = [] {
    engine::PropertyRegistry::global()
        .add<Waypoint>("Waypoint", "Behaviour")
        .field("next", &Waypoint::next)
        .field("signalAxis", &Waypoint::signalAxis)
        .field("signalOffset", &Waypoint::signalOffset)
        .field("greenSeconds", &Waypoint::greenSeconds)
        .field("clearSeconds", &Waypoint::clearSeconds);
    return true;
}();
}  // namespace

}  // namespace kits::traffic

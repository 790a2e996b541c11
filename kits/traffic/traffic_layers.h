#pragma once
// Physics layers the traffic kit puts its things on. Wheels look for ground on
// every layer but the cars' own, so a car never stands on itself; pedestrians
// ignore each other, so a crowd on one pavement does not knock itself down.

#include <cstdint>

namespace kits::traffic {

inline constexpr int kVehicleLayer = 8;
inline constexpr int kPedestrianLayer = 9;
inline constexpr std::uint32_t kWheelGroundMask = ~(1u << kVehicleLayer) & ~(1u << kPedestrianLayer);

}  // namespace kits::traffic

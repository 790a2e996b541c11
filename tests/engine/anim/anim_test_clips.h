#pragma once
// Small clips and measures shared by the animation tests: one bone, "Arm",
// turned about x, so a pose reads as a single angle.

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animation_clip.h"

namespace anim_test {

inline engine::Quaternion aboutX(float degrees) { return engine::Quaternion::angleAxis(degrees, {1, 0, 0}); }

/// Angle in degrees between two rotations.
inline float angleBetween(engine::Quaternion a, engine::Quaternion b) {
    // From the difference rotation: exact near 0°, where acos of a dot product is not.
    engine::Quaternion d = a.inverse() * b;
    double v = std::sqrt(double(d.x) * d.x + double(d.y) * d.y + double(d.z) * d.z);
    return static_cast<float>(2 * std::atan2(v, std::fabs(double(d.w))) * 180.0 / 3.14159265358979);
}

/// "Arm" turns from `from` to `to` degrees about x over the clip.
inline std::shared_ptr<const engine::AnimationClip> ramp(std::string name, float from, float to, float length = 1,
                                                         bool loop = true,
                                                         std::vector<engine::AnimationEvent> events = {}) {
    engine::AnimationClipDefinition d{std::move(name), length, loop, {}, std::move(events)};
    d.tracks.push_back({"Arm", {}, {{0, aboutX(from)}, {length, aboutX(to)}}});
    return engine::AnimationClip::create(std::move(d));
}

/// "Arm" held at `degrees` about x.
inline std::shared_ptr<const engine::AnimationClip> hold(std::string name, float degrees, float length = 1,
                                                         bool loop = true,
                                                         std::vector<engine::AnimationEvent> events = {}) {
    return ramp(std::move(name), degrees, degrees, length, loop, std::move(events));
}

}  // namespace anim_test

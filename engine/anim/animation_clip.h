#pragma once
// Animation clips: keyframed local positions and rotations of the bones below
// an animator's object, and events that call operations by name.
//
// A clip is an immutable shared asset (`std::shared_ptr<const AnimationClip>`):
// many animators play the same clip. Positions interpolate linearly, rotations
// along the shorter arc. Before the first key a channel holds the first key,
// after the last key the last one; a looping clip's time wraps at its length.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace engine {

struct PositionKey {
    float time = 0;
    Vector3 value;
};

struct RotationKey {
    float time = 0;
    Quaternion value;
};

/// Local placement of one bone.
struct BonePose {
    Vector3 position;
    Quaternion rotation;
};

/// Slerp of two unit rotations along the shorter arc, t in 0..1. Same result as
/// Quaternion::slerp for unit inputs, at a fraction of the cost: no clamping
/// and no renormalising, which a pose blended every frame can do without.
Quaternion slerpUnit(Quaternion a, Quaternion b, float t);

/// Keys of one bone. An empty channel leaves that part of the bone at its rest value.
struct BoneTrack {
    /// Below the animator's object, "Hips/Spine/Head"; "" is the object itself.
    std::string path;
    std::vector<PositionKey> positions;
    std::vector<RotationKey> rotations;
};

/// Calls `operation` (with `argument`, when given) on the behaviours of the
/// animator's object when the clip's time passes `time`.
struct AnimationEvent {
    float time = 0;
    std::string operation;
    std::optional<std::string> argument;
};

struct AnimationClipDefinition {
    std::string name;
    float length = 1;  ///< seconds, > 0
    bool loop = true;
    std::vector<BoneTrack> tracks;
    std::vector<AnimationEvent> events;
};

class AnimationClip {
public:
    /// Checks and freezes a definition. Faults are error lines naming the clip and
    /// are repaired, never fatal: a length that is not a positive number becomes
    /// 1 s; keys and events that are not finite or have no operation name are
    /// dropped; times are clamped into [0, length] and sorted; a second track for
    /// the same path is dropped.
    static std::shared_ptr<const AnimationClip> create(AnimationClipDefinition definition);

    const std::string& name() const { return m_name; }
    float length() const { return m_length; }
    bool loop() const { return m_loop; }
    const std::vector<BoneTrack>& tracks() const { return m_tracks; }
    /// Sorted by time.
    const std::vector<AnimationEvent>& events() const { return m_events; }

    /// Clip time after `stateTime` seconds of play: wrapped for a loop, held at the
    /// length otherwise. Negative times read as 0.
    float clipTime(double stateTime) const;
    /// Pose of track number `track` at clip time `time`; channels the track lacks
    /// come from `rest`.
    BonePose sample(std::size_t track, float time, BonePose rest) const;

    /// Appends the events passed while the state time goes from `from` (included)
    /// to `to` (excluded), in play order: a loop passes each event once per lap, a
    /// clip that does not loop passes each event at most once.
    void crossedEvents(double from, double to, std::vector<const AnimationEvent*>& out) const;

private:
    AnimationClip() = default;

    // The arc between two rotation keys, worked out once so that sampling costs
    // two sines: neighbouring keys are stored on the same hemisphere.
    struct Arc {
        float angle = 0;
        float inverseSine = 0;  // 0: the keys are so close that a straight blend is exact enough
    };

    std::string m_name;
    float m_length = 1;
    bool m_loop = true;
    std::vector<BoneTrack> m_tracks;
    std::vector<AnimationEvent> m_events;
    std::vector<std::vector<Arc>> m_arcs;  // per track, per pair of rotation keys
};

}  // namespace engine

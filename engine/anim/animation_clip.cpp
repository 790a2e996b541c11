/*
 * Turns authored keyframes and events into a clip that can be sampled without further checks on
 * its keys. Creation does the costly work once: it drops unusable keys, sorts the rest, puts
 * neighbouring rotations on the same side and stores each pair's arc. At playback a running state
 * time is folded to a time within the clip, which sampling turns into a bone pose. Event crossing
 * takes the unfolded state times instead, so that it can count laps.
 */
#include "engine/anim/animation_clip.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/core/log.h"

namespace engine {

namespace {

// A frame that spans more laps than this is degenerate (a clip of microseconds);
// firing its events thousands of times would only stall the frame.
constexpr long long kMaxLapsPerCrossing = 100;

// The squared length must exceed 1e-12, a length of about 1e-6, because create normalises these
// values and a near-zero quaternion has no direction to keep.
bool finite(Quaternion q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w) &&
           q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w > 1e-12f;
}

// Establishes what keyBefore and fraction rely on: finite keys within 0..length, in time order.
// Keys outside the clip are moved to its ends, not dropped.
template <class Key>
void tidyKeys(std::vector<Key>& keys, float length, const std::string& clip, const std::string& path,
              const char* channel) {
    std::size_t before = keys.size();
    std::erase_if(keys, [](const Key& k) { return !std::isfinite(k.time) || !finite(k.value); });
    if (keys.size() != before)
        Log::error("Animation clip '" + clip + "': dropped " + std::to_string(before - keys.size()) + " " + channel +
                   " key(s) of '" + path + "' that are not finite");
    for (Key& k : keys) k.time = std::clamp(k.time, 0.0f, length);
    // Stable, so keys sharing a time keep their authored order. With keys at 0, 1, 1 and 2,
    // keyBefore(1) gives index 2: the pose blends toward the first key at 1, then jumps to the
    // second.
    std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) { return a.time < b.time; });
}

// Index of the last key at or before `time` (0 when time is before every key).
template <class Key>
std::size_t keyBefore(const std::vector<Key>& keys, float time) {
    auto it = std::upper_bound(keys.begin(), keys.end(), time, [](float t, const Key& k) { return t < k.time; });
    return it == keys.begin() ? 0 : static_cast<std::size_t>(it - keys.begin()) - 1;
}

// Keys at the same time give 1, the later key, instead of a division by zero.
template <class Key>
float fraction(const Key& a, const Key& b, float time) {
    float span = b.time - a.time;
    return span > 0 ? std::clamp((time - a.time) / span, 0.0f, 1.0f) : 1.0f;
}

// Both inputs must be unit length and in the same hemisphere; opposite ones would cancel out near
// t = 0.5 and leave no length to divide by.
Quaternion nlerpUnit(Quaternion a, Quaternion b, float t) {
    float wa = 1 - t;
    Quaternion q{a.x * wa + b.x * t, a.y * wa + b.y * t, a.z * wa + b.z * t, a.w * wa + b.w * t};
    float inverse = 1.0f / std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    return {q.x * inverse, q.y * inverse, q.z * inverse, q.w * inverse};
}

}  // namespace

Quaternion slerpUnit(Quaternion a, Quaternion b, float t) {
    float cosine = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    // q and -q are the same rotation, so negating one end takes the shorter way round.
    if (cosine < 0) {
        b = {-b.x, -b.y, -b.z, -b.w};
        cosine = -cosine;
    }
    // Below about 1.8 degrees between the quaternions the sine nears zero and the division loses
    // precision, while a normalised lerp is practically the same curve.
    if (cosine > 0.9995f) return nlerpUnit(a, b, t);
    float angle = std::acos(cosine);
    float inverseSine = 1.0f / std::sqrt(1 - cosine * cosine);
    float wa = std::sin((1 - t) * angle) * inverseSine, wb = std::sin(t * angle) * inverseSine;
    return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
}

std::shared_ptr<const AnimationClip> AnimationClip::create(AnimationClipDefinition d) {
    auto clip = std::shared_ptr<AnimationClip>(new AnimationClip());
    clip->m_name = std::move(d.name);
    // Refers to the clip's copy, since d.name has been moved from.
    const std::string& name = clip->m_name;
    if (!std::isfinite(d.length) || d.length <= 0) {
        Log::error("Animation clip '" + name + "': length " + std::to_string(d.length) +
                   " is not a positive number; using 1 s");
        // Corrected in the definition too, because the key and event clamps below use d.length.
        d.length = 1;
    }
    clip->m_length = d.length;
    clip->m_loop = d.loop;

    std::set<std::string> seen;
    for (BoneTrack& track : d.tracks) {
        if (!seen.insert(track.path).second) {
            Log::error("Animation clip '" + name + "': a second track for '" + track.path + "' is ignored");
            continue;
        }
        tidyKeys(track.positions, d.length, name, track.path, "position");
        tidyKeys(track.rotations, d.length, name, track.path, "rotation");
        for (RotationKey& k : track.rotations) k.value = k.value.normalized();
        std::vector<Arc> arcs;
        for (std::size_t i = 1; i < track.rotations.size(); ++i) {
            Quaternion a = track.rotations[i - 1].value;
            // A reference, so a flip is stored in the track and the next pair is compared with the
            // flipped value. The whole chain then stays in one hemisphere and sample needs no sign
            // test.
            Quaternion& b = track.rotations[i].value;
            float cosine = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
            if (cosine < 0) {
                b = {-b.x, -b.y, -b.z, -b.w};
                cosine = -cosine;
            }
            Arc arc;
            if (cosine < 0.9995f) {
                arc.angle = std::acos(std::min(cosine, 1.0f));
                arc.inverseSine = 1.0f / std::sin(arc.angle);
            }
            // Entry i joins keys i and i + 1, so n keys give n - 1 arcs. Arcs too small for slerp
            // are stored as well, to keep the numbering.
            arcs.push_back(arc);
        }
        // Pushed together with the track, so one index serves both lists; a skipped duplicate adds
        // to neither.
        clip->m_arcs.push_back(std::move(arcs));
        clip->m_tracks.push_back(std::move(track));
    }

    for (AnimationEvent& e : d.events) {
        if (!std::isfinite(e.time) || e.operation.empty()) {
            Log::error("Animation clip '" + name + "': dropped an event " +
                       (e.operation.empty() ? "without an operation name" : "'" + e.operation + "' at a time that is not finite"));
            continue;
        }
        e.time = std::clamp(e.time, 0.0f, d.length);
        clip->m_events.push_back(std::move(e));
    }
    std::stable_sort(clip->m_events.begin(), clip->m_events.end(),
                     [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    return clip;
}

float AnimationClip::clipTime(double stateTime) const {
    // Written as a negation so that NaN also gives 0.
    if (!(stateTime > 0)) return 0;
    if (!m_loop) return stateTime >= m_length ? m_length : static_cast<float>(stateTime);
    // Wrapped in double before narrowing, which keeps precision after long play. With length 2,
    // state time 5.5 gives 1.5 and exactly 2 gives 0.
    double wrapped = std::fmod(stateTime, static_cast<double>(m_length));
    return static_cast<float>(wrapped);
}

// The index is not checked and must be below the track count. A channel without keys keeps its
// rest value.
BonePose AnimationClip::sample(std::size_t index, float time, BonePose rest) const {
    const BoneTrack& track = m_tracks[index];
    BonePose pose = rest;
    if (const auto& keys = track.positions; !keys.empty()) {
        std::size_t i = keyBefore(keys, time);
        // The second test matters before the first key, where keyBefore also returns 0: the first
        // key is held, as the last one is after the end.
        if (i + 1 < keys.size() && time > keys[i].time)
            pose.position = Vector3::lerp(keys[i].value, keys[i + 1].value, fraction(keys[i], keys[i + 1], time));
        else
            pose.position = keys[i].value;
    }
    if (const auto& keys = track.rotations; !keys.empty()) {
        std::size_t i = keyBefore(keys, time);
        if (i + 1 < keys.size() && time > keys[i].time) {
            const Quaternion a = keys[i].value, b = keys[i + 1].value;
            const Arc& arc = m_arcs[index][i];
            float t = fraction(keys[i], keys[i + 1], time);
            // Zero marks a pair too close for slerp, the same 0.9995 limit as in slerpUnit.
            if (arc.inverseSine == 0) {
                pose.rotation = nlerpUnit(a, b, t);
            } else {
                float wa = std::sin((1 - t) * arc.angle) * arc.inverseSine;
                float wb = std::sin(t * arc.angle) * arc.inverseSine;
                pose.rotation = {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
            }
        } else {
            pose.rotation = keys[i].value;
        }
    }
    return pose;
}

// Appends to out without clearing it. The pointers refer to the clip's own events, so they are
// good only while the clip lives.
void AnimationClip::crossedEvents(double from, double to, std::vector<const AnimationEvent*>& out) const {
    if (m_events.empty() || !(to > from)) return;
    from = std::max(from, 0.0);
    if (!(to > from)) return;
    if (!m_loop) {
        // The end is exclusive: an event exactly at `to` is left for a following call that starts
        // there.
        for (const AnimationEvent& e : m_events)
            if (e.time >= from && e.time < to) out.push_back(&e);
        return;
    }
    // Event e fires at e + k·length for every lap k that lands in [from, to).
    const double length = m_length;
    // With length 2, going from 3.5 to 4.5 visits laps 1 and 2; an event at 0.25 falls at 2.25 and
    // 4.25, and only the second is inside.
    long long firstLap = static_cast<long long>(std::floor(from / length));
    long long lastLap = static_cast<long long>(std::floor(to / length));
    // Keeps the latest laps and gives up the earlier ones.
    if (lastLap - firstLap > kMaxLapsPerCrossing) firstLap = lastLap - kMaxLapsPerCrossing;
    for (long long lap = firstLap; lap <= lastLap; ++lap) {
        double base = static_cast<double>(lap) * length;
        for (const AnimationEvent& e : m_events) {
            double at = base + e.time;
            if (at >= from && at < to) out.push_back(&e);
        }
    }
}

}  // namespace engine

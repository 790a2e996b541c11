/*
 * Builds the humanoid rig's clips from small math curves and hands each out as a shared, immutable
 * object. A maker function gives every bone it moves a curve over u from 0 to 1; ClipMaker samples
 * the curves into evenly spaced keys, gathers them in one track per bone path and passes the
 * definition to AnimationClip::create. Each accessor keeps its clip in a function-local static, so
 * the first call builds it and later calls share it; all() lists them and byName() searches that
 * list. forCrowd() starts from a finished clip instead, rewrites its tracks for the lighter rig
 * and builds a new clip on each call.
 */
#include "engine/anim/humanoid_clips.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

#include "engine/anim/humanoid_rig.h"

namespace engine {

namespace {

using B = HumanoidBone;
/// A value over the clip, u running from 0 to 1.
using Curve = std::function<Vector3(float u)>;

constexpr float kTau = 2 * std::numbers::pi_v<float>;

/// One sine lap per `cycles`, shifted by `phase` laps.
float sine(float u, float cycles = 1, float phase = 0) { return std::sin(kTau * (u * cycles + phase)); }
/// 0 → 1 with an eased start and end, reaching 1 at u = `end`.
float ease(float u, float end = 1) {
    // The clamp lets callers delay a move by shifting u: ease(u - 0.5f, 0.4f) stays 0 until u =
    // 0.5, reaches 1 at u = 0.9 and holds there. `end` must be above 0.
    float t = std::clamp(u / end, 0.0f, 1.0f);
    // The slope is 0 at both ends, so chained eases join without a jerk; t = 0.25 gives 0.156, t =
    // 0.5 gives 0.5.
    return t * t * (3 - 2 * t);
}

// Samples curves into keys; a loop's last key repeats its first.
class ClipMaker {
public:
    // `keys` counts intervals, so a track gets one key more: 16 gives 17 keys. Curves with several
    // cycles share them: two cycles over 12 intervals are sampled every sixth of a cycle, and the
    // keys reach only 0.87 of the amplitude.
    ClipMaker(std::string name, float length, bool loop, int keys = 16) : m_keys(keys) {
        m_definition.name = std::move(name);
        m_definition.length = length;
        m_definition.loop = loop;
    }
    /// Euler angles in degrees over the clip.
    ClipMaker& rotate(B bone, Curve euler) {
        // Keys are appended, so call this once per bone: a second call would start again at time 0
        // behind the first call's last key.
        BoneTrack& t = track(bone);
        // The bound is inclusive so that the last key lies at the clip's full length. A loop
        // closes there only if its curves run whole cycles; a phase shift does no harm.
        for (int i = 0; i <= m_keys; ++i) {
            float u = static_cast<float>(i) / m_keys;
            t.rotations.push_back({u * m_definition.length, Quaternion::euler(euler(u))});
        }
        return *this;
    }
    /// Offset from the bone's rest position over the clip.
    ClipMaker& move(B bone, Curve offset) {
        BoneTrack& t = track(bone);
        // Position keys hold the bone's whole position, not an offset, so the rest position is
        // added to every sample; a zero curve keeps the bone where it rests.
        Vector3 rest = HumanoidRig::info(bone).restPosition;
        for (int i = 0; i <= m_keys; ++i) {
            float u = static_cast<float>(i) / m_keys;
            t.positions.push_back({u * m_definition.length, rest + offset(u)});
        }
        return *this;
    }
    // Moves the definition out, so it must be the last call on a maker.
    std::shared_ptr<const AnimationClip> make() { return AnimationClip::create(std::move(m_definition)); }

private:
    // Looks a track up by path and adds it when absent, so rotate() and move() on the same bone
    // fill one track. The reference holds only until the next new track, which may reallocate the
    // vector.
    BoneTrack& track(B bone) {
        const std::string& path = HumanoidRig::path(bone);
        for (BoneTrack& t : m_definition.tracks)
            if (t.path == path) return t;
        m_definition.tracks.push_back({path, {}, {}});
        return m_definition.tracks.back();
    }
    AnimationClipDefinition m_definition;
    int m_keys;
};

// Arms hanging relaxed, a little away from the body.
void relaxedArms(ClipMaker& c, float sway = 0) {
    // The sides get opposite signs: z mirrors the arms' spread, while x makes one swing forward as
    // the other swings back. The bones set here must not be rotated elsewhere in the same clip.
    c.rotate(B::LeftUpperArm, [=](float u) { return Vector3{sway * sine(u), 0, -7}; })
        .rotate(B::RightUpperArm, [=](float u) { return Vector3{-sway * sine(u), 0, 7}; })
        .rotate(B::LeftLowerArm, [](float) { return Vector3{-10, 0, 0}; })
        .rotate(B::RightLowerArm, [](float) { return Vector3{-10, 0, 0}; });
}

// A gait: legs swing by `stride` degrees, knees bend up to `knee`, arms swing
// against the legs, the hips bob twice a lap and twist, the spine leans forward.
ClipMaker gait(std::string name, float length, float stride, float knee, float arms, float elbow, float bob,
               float lean) {
    ClipMaker c(std::move(name), length, true, 16);
    // Negating a sine shifts it by half a lap, which puts the two legs in opposite phase. The left
    // knee is fully bent at u = 0 and straight at u = 0.5, the right one the reverse; with knee =
    // 40 the left goes 40, 20, 0 at u = 0, 0.25, 0.5. The hips are highest at u = 0 and 0.5, where
    // the thighs pass each other, and lowest at 0.25 and 0.75, where they are furthest apart. The
    // spine turns against the hips and takes back three quarters of their twist.
    c.rotate(B::LeftUpperLeg, [=](float u) { return Vector3{-stride * sine(u), 0, 0}; })
        .rotate(B::RightUpperLeg, [=](float u) { return Vector3{stride * sine(u), 0, 0}; })
        .rotate(B::LeftLowerLeg, [=](float u) { return Vector3{knee * (0.5f + 0.5f * sine(u, 1, 0.25f)), 0, 0}; })
        .rotate(B::RightLowerLeg, [=](float u) { return Vector3{knee * (0.5f + 0.5f * sine(u, 1, 0.75f)), 0, 0}; })
        .rotate(B::LeftFoot, [=](float u) { return Vector3{-0.3f * stride * sine(u, 1, 0.1f), 0, 0}; })
        .rotate(B::RightFoot, [=](float u) { return Vector3{0.3f * stride * sine(u, 1, 0.1f), 0, 0}; })
        .rotate(B::LeftUpperArm, [=](float u) { return Vector3{arms * sine(u), 0, -8}; })
        .rotate(B::RightUpperArm, [=](float u) { return Vector3{-arms * sine(u), 0, 8}; })
        .rotate(B::LeftLowerArm, [=](float u) { return Vector3{-elbow - 0.3f * elbow * sine(u), 0, 0}; })
        .rotate(B::RightLowerArm, [=](float u) { return Vector3{-elbow + 0.3f * elbow * sine(u), 0, 0}; })
        .rotate(B::Hips, [=](float u) { return Vector3{0, 0.2f * stride * sine(u), 0}; })
        .rotate(B::Spine, [=](float u) { return Vector3{lean, -0.15f * stride * sine(u), 0}; })
        .move(B::Hips, [=](float u) { return Vector3{0, bob * sine(u, 2, 0.25f), 0}; });
    return c;
}

// Chest, head pitch and hips run two cycles in the 3 s lap, the head's turn one.
std::shared_ptr<const AnimationClip> makeIdle() {
    ClipMaker c("Idle", 3, true, 12);
    c.rotate(B::Chest, [](float u) { return Vector3{2 * sine(u, 2), 0, 0}; })
        .rotate(B::Head, [](float u) { return Vector3{-2 * sine(u, 2), 6 * sine(u), 0}; })
        .move(B::Hips, [](float u) { return Vector3{0, 0.006f * sine(u, 2), 0}; });
    relaxedArms(c, 2);
    return c.make();
}

// Nothing eases back to rest: the aim is reached at u = 0.3 and is still there at the last key.
std::shared_ptr<const AnimationClip> makeShoot() {
    // Both arms up to aim; the right one kicks back at the shot.
    ClipMaker c("Shoot", 0.5f, false, 10);
    // The factor (u > 0.3f) is 0 or 1 and keeps the kick out until the arm is up; the sine is
    // spent by u = 0.5. With keys every 0.1 only u = 0.4 shows it: 10 * 0.59 takes the arm from
    // -88 to about -94 degrees. Changing the key count changes how the kick looks.
    c.rotate(B::RightUpperArm,
             [](float u) { return Vector3{-88 * ease(u, 0.3f) - 10 * std::max(0.0f, sine(u, 1, 0)) * (u > 0.3f), 0, 5}; })
        .rotate(B::RightLowerArm, [](float u) { return Vector3{-5 * ease(u, 0.3f), 0, 0}; })
        .rotate(B::LeftUpperArm, [](float u) { return Vector3{-75 * ease(u, 0.3f), 0, 25 * ease(u, 0.3f)}; })
        .rotate(B::LeftLowerArm, [](float u) { return Vector3{-35 * ease(u, 0.3f), 0, 0}; })
        .rotate(B::Chest, [](float u) { return Vector3{0, 12 * ease(u, 0.3f), 0}; });
    return c.make();
}

std::shared_ptr<const AnimationClip> makeCast() {
    // Arms rise over the head, then push forward to throw the power.
    ClipMaker c("Cast", 1.2f, false, 12);
    // Two eases added up: the first brings the arm to -165 at u = 0.5, the second takes 75 back by
    // u = 0.9. So u = 0.7 gives -127.5 and the end holds -90. The spine and head use the same two
    // windows, which keeps the throw together.
    auto arm = [](float u) { return -165 * ease(u, 0.5f) + 75 * ease(u - 0.5f, 0.4f); };
    c.rotate(B::LeftUpperArm, [=](float u) { return Vector3{arm(u), 0, -15}; })
        .rotate(B::RightUpperArm, [=](float u) { return Vector3{arm(u), 0, 15}; })
        .rotate(B::LeftLowerArm, [](float u) { return Vector3{-20 * ease(u, 0.5f), 0, 0}; })
        .rotate(B::RightLowerArm, [](float u) { return Vector3{-20 * ease(u, 0.5f), 0, 0}; })
        .rotate(B::Spine, [](float u) { return Vector3{-10 * ease(u, 0.5f) + 18 * ease(u - 0.5f, 0.4f), 0, 0}; })
        .rotate(B::Head, [](float u) { return Vector3{-15 * ease(u, 0.5f) + 15 * ease(u - 0.5f, 0.4f), 0, 0}; });
    return c.make();
}

// The arms mirror each other and beat twice a lap, while the legs run half a lap apart around a
// bent pose. At u = 0.25 the left thigh is at -45 and its knee at 55, the right ones at -15 and
// 35.
std::shared_ptr<const AnimationClip> makeFall() {
    ClipMaker c("Fall", 0.8f, true, 12);
    c.rotate(B::LeftUpperArm, [](float u) { return Vector3{10 * sine(u), 0, -75 - 15 * sine(u, 2)}; })
        .rotate(B::RightUpperArm, [](float u) { return Vector3{-10 * sine(u), 0, 75 + 15 * sine(u, 2)}; })
        .rotate(B::LeftLowerArm, [](float u) { return Vector3{0, 0, -20 * sine(u, 2, 0.3f)}; })
        .rotate(B::RightLowerArm, [](float u) { return Vector3{0, 0, 20 * sine(u, 2, 0.3f)}; })
        .rotate(B::LeftUpperLeg, [](float u) { return Vector3{-30 - 15 * sine(u), 0, 0}; })
        .rotate(B::RightUpperLeg, [](float u) { return Vector3{-30 + 15 * sine(u), 0, 0}; })
        .rotate(B::LeftLowerLeg, [](float u) { return Vector3{45 + 10 * sine(u), 0, 0}; })
        .rotate(B::RightLowerLeg, [](float u) { return Vector3{45 - 10 * sine(u), 0, 0}; })
        .rotate(B::Head, [](float) { return Vector3{-15, 0, 0}; });
    return c.make();
}

// The phases overlap: the knees fold until u = 0.3, the hips tip back from 0.2 to 0.8, and the
// legs stretch from 0.4 to 0.9. The end values differ from side to side, the knees stopping at 10
// and 25 degrees, so the body does not lie symmetrically.
std::shared_ptr<const AnimationClip> makeDead() {
    // Knees give, then the body falls on its back and lies still.
    ClipMaker c("Dead", 1.2f, false, 12);
    c.rotate(B::Hips, [](float u) { return Vector3{-90 * ease(u - 0.2f, 0.6f), 0, 0}; })
        .move(B::Hips, [](float u) {
            // The second drop and the backward shift share the window of the hips' rotation, so
            // tilt and fall end together at u = 0.8. Height goes from 0 through -0.525 at u = 0.5
            // to -0.8.
            return Vector3{0, -0.25f * ease(u, 0.3f) - 0.55f * ease(u - 0.2f, 0.6f), -0.35f * ease(u - 0.2f, 0.6f)};
        })
        .rotate(B::LeftUpperLeg, [](float u) { return Vector3{-50 * ease(u, 0.3f) + 45 * ease(u - 0.4f, 0.5f), 0, -5}; })
        .rotate(B::RightUpperLeg, [](float u) { return Vector3{-40 * ease(u, 0.3f) + 30 * ease(u - 0.4f, 0.5f), 0, 8}; })
        .rotate(B::LeftLowerLeg, [](float u) { return Vector3{70 * ease(u, 0.3f) - 60 * ease(u - 0.4f, 0.5f), 0, 0}; })
        .rotate(B::RightLowerLeg, [](float u) { return Vector3{60 * ease(u, 0.3f) - 35 * ease(u - 0.4f, 0.5f), 0, 0}; })
        .rotate(B::LeftUpperArm, [](float u) { return Vector3{-20 * ease(u, 0.4f), 0, -70 * ease(u - 0.2f, 0.6f)}; })
        .rotate(B::RightUpperArm, [](float u) { return Vector3{-30 * ease(u, 0.4f), 0, 60 * ease(u - 0.2f, 0.6f)}; })
        .rotate(B::Head, [](float u) { return Vector3{20 * ease(u, 0.3f) - 5 * ease(u - 0.7f, 0.3f), 25 * ease(u - 0.6f, 0.4f), 0}; });
    return c.make();
}

// The chest's phase of -0.05 makes it trail the head by 0.05 of the 4 s lap, which is 0.2 s.
std::shared_ptr<const AnimationClip> makeLookAround() {
    ClipMaker c("LookAround", 4, true, 16);
    c.rotate(B::Head, [](float u) { return Vector3{-3 * sine(u, 2), 45 * sine(u), 0}; })
        .rotate(B::Chest, [](float u) { return Vector3{1.5f * sine(u, 2), 12 * sine(u, 1, -0.05f), 0}; })
        .move(B::Hips, [](float u) { return Vector3{0, 0.005f * sine(u, 3), 0}; });
    relaxedArms(c, 3);
    return c.make();
}

// The left arm is written out rather than taken from relaxedArms(), which would also add a second
// run of keys to the right arm. sine() adds the phase after multiplying by the cycles, so the
// hand's 0.1 is a tenth of one swing: 0.06 s ahead of the forearm.
std::shared_ptr<const AnimationClip> makeWave() {
    ClipMaker c("Wave", 1.2f, true, 12);
    c.rotate(B::RightUpperArm, [](float u) { return Vector3{-10, 0, 150 + 5 * sine(u)}; })
        .rotate(B::RightLowerArm, [](float u) { return Vector3{0, 0, 25 * sine(u, 2)}; })
        .rotate(B::RightHand, [](float u) { return Vector3{0, 0, 15 * sine(u, 2, 0.1f)}; })
        .rotate(B::LeftUpperArm, [](float) { return Vector3{0, 0, -7}; })
        .rotate(B::LeftLowerArm, [](float) { return Vector3{-10, 0, 0}; })
        .rotate(B::Head, [](float u) { return Vector3{0, 0, -5 + 2 * sine(u)}; });
    return c.make();
}

// The right arm's curves are constant, which pins its pose for the whole loop. The left forearm
// leads its upper arm by a fifth of a one-second gesture.
std::shared_ptr<const AnimationClip> makeTalk() {
    // Phone at the right ear, the left hand gesturing.
    ClipMaker c("Talk", 2, true, 16);
    c.rotate(B::RightUpperArm, [](float) { return Vector3{-30, 0, 25}; })
        .rotate(B::RightLowerArm, [](float) { return Vector3{-135, 0, 0}; })
        .rotate(B::LeftUpperArm, [](float u) { return Vector3{-25 - 10 * sine(u, 2), 0, -10}; })
        .rotate(B::LeftLowerArm, [](float u) { return Vector3{-60 - 20 * sine(u, 2, 0.2f), 0, 0}; })
        .rotate(B::Head, [](float u) { return Vector3{4 * sine(u, 2), 10 * sine(u), 10}; })
        .rotate(B::Chest, [](float u) { return Vector3{0, 5 * sine(u), 0}; });
    return c.make();
}

// The absolute sine bounces twice a lap, and taking 0.04 off keeps the hips between 0.04 below
// rest and rest itself. The right arm's phase of 0.5 turns its sine round, so the arms rise in
// turn: at u = 0.125 the left is at -145 and the right at 95.
std::shared_ptr<const AnimationClip> makeDance() {
    ClipMaker c("Dance", 1, true, 16);
    c.move(B::Hips, [](float u) { return Vector3{0.04f * sine(u), 0.04f * std::fabs(sine(u)) - 0.04f, 0}; })
        .rotate(B::Hips, [](float u) { return Vector3{0, 0, 8 * sine(u)}; })
        .rotate(B::Chest, [](float u) { return Vector3{0, 0, -12 * sine(u)}; })
        .rotate(B::LeftUpperArm, [](float u) { return Vector3{0, 0, -120 - 25 * sine(u, 2)}; })
        .rotate(B::RightUpperArm, [](float u) { return Vector3{0, 0, 120 + 25 * sine(u, 2, 0.5f)}; })
        .rotate(B::LeftLowerArm, [](float u) { return Vector3{0, 0, -30 * sine(u, 2)}; })
        .rotate(B::RightLowerArm, [](float u) { return Vector3{0, 0, 30 * sine(u, 2, 0.5f)}; })
        .rotate(B::LeftUpperLeg, [](float u) { return Vector3{-15 - 10 * sine(u), 0, 0}; })
        .rotate(B::RightUpperLeg, [](float u) { return Vector3{-15 + 10 * sine(u), 0, 0}; })
        .rotate(B::LeftLowerLeg, [](float u) { return Vector3{25 + 15 * sine(u), 0, 0}; })
        .rotate(B::RightLowerLeg, [](float u) { return Vector3{25 - 15 * sine(u), 0, 0}; })
        .rotate(B::Head, [](float u) { return Vector3{8 * sine(u, 2), 0, 0}; });
    return c.make();
}

std::shared_ptr<const AnimationClip> makeClap() {
    // Hands meet in front of the chest twice a second.
    ClipMaker c("Clap", 1, true, 16);
    // 1 is hands apart, 0 is hands together: apart at u = 0.125 and 0.625, together at 0.375 and
    // 0.875. With 16 intervals these moments fall on keys, so the meeting pose is sampled exactly.
    auto open = [](float u) { return 0.5f + 0.5f * sine(u, 2); };
    c.rotate(B::LeftUpperArm, [=](float u) { return Vector3{-55, -10 - 25 * open(u), 0}; })
        .rotate(B::RightUpperArm, [=](float u) { return Vector3{-55, 10 + 25 * open(u), 0}; })
        .rotate(B::LeftLowerArm, [=](float u) { return Vector3{-70, 0, 40 - 20 * open(u)}; })
        .rotate(B::RightLowerArm, [=](float u) { return Vector3{-70, 0, -40 + 20 * open(u)}; })
        .rotate(B::Head, [](float u) { return Vector3{-5 + 4 * sine(u, 2), 0, 0}; })
        .move(B::Hips, [](float u) { return Vector3{0, 0.01f * sine(u, 2), 0}; });
    return c.make();
}

}  // namespace

// The static is initialised once even when threads race for the first call, and it keeps the clip
// alive until the program ends.
std::shared_ptr<const AnimationClip> HumanoidClips::idle() {
    static const auto clip = makeIdle();
    return clip;
}
// The numbers after the length are stride, knee, arms, elbow, bob and lean. The three gaits differ
// only in these and the length, so equal normalized times show the same moment of the step.
std::shared_ptr<const AnimationClip> HumanoidClips::walk() {
    static const auto clip = gait("Walk", 1.0f, 28, 40, 22, 15, 0.025f, 2).make();
    return clip;
}
std::shared_ptr<const AnimationClip> HumanoidClips::fastWalk() {
    static const auto clip = gait("FastWalk", 0.7f, 36, 50, 32, 30, 0.035f, 6).make();
    return clip;
}
std::shared_ptr<const AnimationClip> HumanoidClips::run() {
    static const auto clip = gait("Run", 0.6f, 48, 85, 45, 75, 0.06f, 14).make();
    return clip;
}
std::shared_ptr<const AnimationClip> HumanoidClips::shoot() {
    static const auto clip = makeShoot();
    return clip;
}
std::shared_ptr<const AnimationClip> HumanoidClips::cast() {
    static const auto clip = makeCast();
    return clip;
}
std::shared_ptr<const AnimationClip> HumanoidClips::fall() {
    static const auto clip = makeFall();
    return clip;
}
std::shared_ptr<const AnimationClip> HumanoidClips::dead() {
    static const auto clip = makeDead();
    return clip;
}
std::shared_ptr<const AnimationClip> HumanoidClips::lookAround() {
    static const auto clip = makeLookAround();
    return clip;
}
std::shared_ptr<const AnimationClip> HumanoidClips::wave() {
    static const auto clip = makeWave();
    return clip;
}
std::shared_ptr<const AnimationClip> HumanoidClips::talk() {
    static const auto clip = makeTalk();
    return clip;
}
std::shared_ptr<const AnimationClip> HumanoidClips::dance() {
    static const auto clip = makeDance();
    return clip;
}
std::shared_ptr<const AnimationClip> HumanoidClips::clap() {
    static const auto clip = makeClap();
    return clip;
}

// The first call builds every clip not built yet. The reference stays valid because the vector is
// static.
const std::vector<std::shared_ptr<const AnimationClip>>& HumanoidClips::all() {
    static const std::vector<std::shared_ptr<const AnimationClip>> clips = {
        idle(), walk(), fastWalk(), run(), shoot(), cast(), fall(), dead(), lookAround(), wave(), talk(), dance(), clap(),
    };
    return clips;
}

// Takes any clip, not just those above. Name, length, loop flag and events carry over; only the
// tracks are rebuilt.
std::shared_ptr<const AnimationClip> HumanoidClips::forCrowd(const AnimationClip& clip) {
    AnimationClipDefinition d{clip.name(), clip.length(), clip.loop(), {}, clip.events()};
    const auto& tracks = clip.tracks();
    // Index of the bone's track, or -1 when the clip does not animate it.
    auto trackOf = [&](B bone) {
        for (std::size_t t = 0; t < tracks.size(); ++t)
            if (tracks[t].path == HumanoidRig::path(bone)) return static_cast<int>(t);
        return -1;
    };
    const int spine = trackOf(B::Spine), chest = trackOf(B::Chest);
    for (std::size_t t = 0; t < tracks.size(); ++t) {
        int bone = -1;
        for (std::size_t b = 0; b < HumanoidRig::kBoneCount && bone < 0; ++b)
            if (tracks[t].path == HumanoidRig::path(B(b))) bone = static_cast<int>(b);
        // A path outside the humanoid rig is copied untouched.
        if (bone < 0) {
            d.tracks.push_back(tracks[t]);
            continue;
        }
        // With a spine track present the chest's own track is held back, since the folded track
        // below takes its path; copying both would give that path two tracks. Without one the
        // chest is copied like the other bones.
        if (!HumanoidRig::inCrowdRig(B(bone)) || (bone == static_cast<int>(B::Chest) && spine >= 0)) continue;
        BoneTrack copy = tracks[t];
        copy.path = HumanoidRig::crowdPath(B(bone));
        d.tracks.push_back(std::move(copy));
    }
    if (spine >= 0) {
        // The chest's place in the hips is the spine's pose carrying the chest's.
        std::vector<float> times;
        // The folded track needs a key wherever either source has one, so the key times of both
        // are merged. Missing chest tracks are passed over.
        for (int t : {spine, chest}) {
            if (t < 0) continue;
            for (const auto& k : tracks[t].positions) times.push_back(k.time);
            for (const auto& k : tracks[t].rotations) times.push_back(k.time);
        }
        // unique() removes only neighbouring equals, so the sort has to come first.
        std::sort(times.begin(), times.end());
        times.erase(std::unique(times.begin(), times.end()), times.end());
        const BonePose spineRest{HumanoidRig::info(B::Spine).restPosition, {}};
        const BonePose chestRest{HumanoidRig::info(B::Chest).restPosition, {}};
        BoneTrack folded{HumanoidRig::crowdPath(B::Chest), {}, {}};
        for (float time : times) {
            BonePose s = clip.sample(static_cast<std::size_t>(spine), time, spineRest);
            // Without a chest track, as in the gaits, the chest rides on the spine at its rest
            // offset.
            BonePose c = chest >= 0 ? clip.sample(static_cast<std::size_t>(chest), time, chestRest) : chestRest;
            // Parent times child: the spine's rotation turns the chest's offset before the spine's
            // position is added, and it stands on the left in the rotation product. A spine turned
            // 180 degrees about z would carry an offset of (0, 0.2, 0) as (0, -0.2, 0). Swapping
            // the factors would give a different pose.
            folded.positions.push_back({time, s.position + s.rotation * c.position});
            folded.rotations.push_back({time, s.rotation * c.rotation});
        }
        d.tracks.push_back(std::move(folded));
    }
    return AnimationClip::create(std::move(d));
}

// The match is exact and case-sensitive, and the names have no spaces: "FastWalk" is found,
// "fastwalk" is not. Even one lookup builds the whole set through all().
std::shared_ptr<const AnimationClip> HumanoidClips::byName(std::string_view name) {
    for (const auto& clip : all())
        if (clip->name() == name) return clip;
    return nullptr;
}

}  // namespace engine

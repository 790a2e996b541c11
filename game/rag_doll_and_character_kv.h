#pragma once
// A city character that falls as a ragdoll when something touches it, lies
// 5 s, vanishes, and comes back 10 s later at the next free return point.
//
// While animated, its bones' rigid bodies are kinematic and their colliders
// off; the capsule on the root is the only thing touching the world. A contact
// hands the bones to physics (their joints hold the rig together), and the
// reset puts every bone collider's object back at the pose saved when the
// character was created.
//
// A fallen character settles: once its bones lie still (3 s after the fall at
// the earliest), or kSettleSeconds after it at the latest, they freeze in the pose they fell into (kinematic,
// colliders off, out of the simulation) until the reset. At most
// kMaxSimulated fallen characters simulate at once; a fall beyond that settles
// the one farthest from the camera at once. The 5 s and 10 s stay as they are.

#include <vector>

#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/behaviour.h"
#include "engine/core/math.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"

class RagDollAndCharacter_kv : public engine::Behaviour {
public:
    bool playerWatchingMe = false;
    engine::Ref<engine::Animator> myAnim;
    engine::Ref<engine::CapsuleCollider> myCaps;
    /// False until the first reset, true from then on.
    bool IamFree = false;

    static constexpr double kSettleSeconds = 4;
    static constexpr std::size_t kMaxSimulated = 12;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void OnTriggerEnter(engine::Collider& other) override;

    /// On: animator and capsule off, bones dynamic, bone colliders on. Off:
    /// animator and capsule on, bones kinematic, each bone collider's local
    /// position saved and the collider disabled.
    void enableOrDisableRagDoll(bool enableIt);
    /// Draws 1..6 and fires the matching start trigger, "isheat1" to "isheat6".
    void CharAnimations();
    /// Ready for contacts and shown; a character knocked down before goes to the next return point.
    void delayReady();
    /// Back to the saved pose and animated, then hidden for 10 s.
    void resetMyPoses();
    /// The fallen bones freeze where they lie until the reset.
    void settleRagDoll();
    /// Whether the bones are being simulated (fallen and not settled yet).
    bool simulating() const { return m_simulating; }

    std::span<const engine::Operation> operations() const override;

private:
    static const bool s_registered;
    bool allreayDie = false;
    engine::Ref<engine::AudioSource> myaudio;
    std::vector<engine::Ref<engine::Rigidbody>> myrigs;
    std::vector<engine::Ref<engine::Collider>> myColliders;
    std::vector<engine::Vector3> myColliderPoses;
    // The saved local rotations beside the positions: a bone no clip turns
    // would otherwise come back at the angle it fell in.
    std::vector<engine::Quaternion> myColliderTurns;
    void stopSimulating();
    bool ragDollIsReady = false;
    bool m_simulating = false;
    double m_fellAt = 0;
    bool isTriggered = false;
    int rand = 0;
};

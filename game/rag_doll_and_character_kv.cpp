/*
 * Drives a character round a cycle of named timers: ready, knocked down, reset and hidden, ready
 * again. Awake gathers the bodies and colliders and saves the bone poses, OnTriggerEnter hands the
 * bones to physics, and Update watches for the moment they can freeze. The reset undoes the fall
 * whether or not the body settled first. All characters share the `simulatingNow` list, and
 * `m_simulating` tells whether this one is in it, so the two must change together.
 */
#include "game/rag_doll_and_character_kv.h"

#include <algorithm>
#include <string>

#include "engine/core/property_registry.h"
#include "engine/core/random.h"
#include "engine/core/statics.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/render_scene.h"
#include "game/player_postion.h"

namespace {

// Bones slower than this lie still.
constexpr float kStillSpeed = 0.15f;
// A fall starts from standing, so bones are still in its first moments too; and
// a fallen body shows itself whole for the first seconds.
constexpr double kLeastFallSeconds = 3;

// The fallen characters whose bones simulate now, in the order they fell
// (the cap counts them).
engine::Static<std::vector<engine::Ref<RagDollAndCharacter_kv>>> simulatingNow;

// Where the world is seen from: the first camera drawn (the world's view; later ones draw over it).
bool cameraPosition(engine::World* world, engine::Vector3& at) {
    if (!world) return false;
    for (engine::Camera* camera : world->subsystem<engine::RenderScene>().cameras())
        if (camera->isActiveAndEnabled()) {
            at = camera->transform().position();
            return true;
        }
    return false;
}

// The active objects of a subtree, root first, depth first.
template <class T, class Visit>
void eachActiveInTree(engine::GameObject& object, Visit&& visit) {
    // An inactive object ends its whole branch, so bones below it are not collected.
    if (!object.activeInHierarchy()) return;
    for (T* c : object.getComponents<T>()) visit(c);
    for (engine::Transform* child : object.transform().children())
        eachActiveInTree<T>(child->gameObject(), visit);
}

}  // namespace

std::span<const engine::Operation> RagDollAndCharacter_kv::operations() const {
    // The names given to invoke in this file appear here; a renamed method needs both places
    // changed.
    static const engine::Operation ops[] = {
        engine::op<&RagDollAndCharacter_kv::delayReady>("delayReady"),
        engine::op<&RagDollAndCharacter_kv::resetMyPoses>("resetMyPoses"),
        engine::op<&RagDollAndCharacter_kv::CharAnimations>("CharAnimations"),
    };
    return ops;
}

void RagDollAndCharacter_kv::Awake() {
    myCaps = gameObject().getComponent<engine::CapsuleCollider>();
    myAnim = gameObject().getComponent<engine::Animator>();
    myrigs.clear();
    myColliders.clear();
    eachActiveInTree<engine::Rigidbody>(gameObject(), [this](engine::Rigidbody* r) { myrigs.emplace_back(r); });
    eachActiveInTree<engine::Collider>(gameObject(), [this](engine::Collider* c) { myColliders.emplace_back(c); });
    myaudio = gameObject().getComponent<engine::AudioSource>();
    // Both pose lists run parallel to myColliders, index for index. They must have their size
    // before the call below, which fills them with the standing pose.
    myColliderPoses.assign(myColliders.size(), engine::Vector3{});
    myColliderTurns.assign(myColliders.size(), engine::Quaternion{});
    enableOrDisableRagDoll(false);
    IamFree = false;
}

void RagDollAndCharacter_kv::Start() {
    CharAnimations();
    invoke("delayReady", 1);
}

void RagDollAndCharacter_kv::Update() {
    if (!m_simulating) return;
    const double since = engine::Time::time() - m_fellAt;
    // A fall at 10 s is tested for stillness from 13 s on and settles at 14 s even if a bone still
    // moves.
    if (since >= kSettleSeconds) {
        settleRagDoll();
        return;
    }
    if (since < kLeastFallSeconds) return;
    // One moving bone keeps the whole body simulating. Speeds are compared squared, 0.15 * 0.15 =
    // 0.0225, which spares a square root per bone.
    for (const auto& rig : myrigs)
        if (engine::Rigidbody* r = rig.get(); r && r->velocity().sqrMagnitude() > kStillSpeed * kStillSpeed) return;
    settleRagDoll();
}

void RagDollAndCharacter_kv::OnDestroy() { stopSimulating(); }

void RagDollAndCharacter_kv::stopSimulating() {
    if (!m_simulating) return;
    m_simulating = false;
    // References to characters that no longer exist are swept out in the same pass.
    std::erase_if(*simulatingNow, [this](const auto& ref) { return !ref.get() || ref.get() == this; });
}

void RagDollAndCharacter_kv::settleRagDoll() {
    if (!m_simulating) return;
    stopSimulating();
    engine::CapsuleCollider* capsule = myCaps.get();
    for (const auto& rig : myrigs)
        if (engine::Rigidbody* r = rig.get()) r->setIsKinematic(true);
    // The root's capsule was gathered along with the bone colliders, so it has to be told apart
    // here. It is already off since the fall, and the reset turns it on again.
    for (const auto& ref : myColliders)
        if (engine::Collider* c = ref.get(); c && c != capsule) c->setEnabled(false);
}

void RagDollAndCharacter_kv::CharAnimations() {
    static const char* const kStartTriggers[] = {"isheat1", "isheat2", "isheat3", "isheat4", "isheat5", "isheat6"};
    // The upper bound is exclusive: the draw gives 1 to 6, and subtracting 1 gives the table index
    // 0 to 5.
    rand = engine::Random::range(1, 7);
    if (engine::Animator* anim = myAnim.get()) anim->SetTrigger(kStartTriggers[rand - 1]);
}

void RagDollAndCharacter_kv::enableOrDisableRagDoll(bool enableIt) {
    if (engine::Animator* anim = myAnim.get()) anim->setEnabled(!enableIt);
    engine::CapsuleCollider* capsule = myCaps.get();
    if (capsule) capsule->setEnabled(!enableIt);
    for (const auto& rig : myrigs)
        if (engine::Rigidbody* r = rig.get()) r->setIsKinematic(!enableIt);
    for (std::size_t i = 0; i < myColliders.size(); ++i) {
        engine::Collider* c = myColliders[i].get();
        if (!c || c == capsule) continue;
        // Switching off also records the current pose as the one to return to. Called with false
        // on a fallen body it would save the fallen pose, which is why resetMyPoses restores the
        // parts itself instead of calling this.
        if (!enableIt) {
            myColliderPoses[i] = c->transform().localPosition();
            myColliderTurns[i] = c->transform().localRotation();
        }
        c->setEnabled(enableIt);
    }
}

// Runs 1 s after Start and again 10 s after each reset. The second kind finds the object hidden,
// so it has to be activated here. A character that has never fallen keeps its place.
void RagDollAndCharacter_kv::delayReady() {
    ragDollIsReady = true;
    gameObject().setActive(true);
    if (allreayDie) PlayerPostion::addCharHere(&transform());
}

void RagDollAndCharacter_kv::OnTriggerEnter(engine::Collider&) {
    // Contacts count only between delayReady and the next reset.
    if (!ragDollIsReady) return;
    isTriggered = true;
    allreayDie = true;
    enableOrDisableRagDoll(true);
    m_fellAt = engine::Time::time();
    // A further contact during the same fall restarts its clock but must not list the character
    // twice, or it would count twice towards the cap.
    if (!m_simulating) {
        m_simulating = true;
        simulatingNow->emplace_back(this);
    }
    // Over the cap, the fall farthest from where the player looks settles now.
    auto& live = *simulatingNow;
    // Dead references go first, so that they don't count towards the cap and the comparison below
    // can dereference every entry.
    std::erase_if(live, [](const auto& ref) { return !ref.get(); });
    // With a cap of 12 this acts when the list reaches 13. The one chosen may be the character
    // that has just fallen, since it is already listed. Settling erases its entry from this same
    // list, so the iterator must not be used afterwards.
    if (live.size() > kMaxSimulated) {
        // With no camera, the oldest fall.
        auto farthest = live.begin();
        if (engine::Vector3 eye; cameraPosition(gameObject().world(), eye))
            farthest = std::max_element(live.begin(), live.end(), [&](const auto& a, const auto& b) {
                return engine::Vector3::distance(a->transform().position(), eye) <
                       engine::Vector3::distance(b->transform().position(), eye);
            });
        (*farthest)->settleRagDoll();
    }
    // The reset comes 5 s after the contact, later than the 4 s limit on simulating, and settling
    // early doesn't bring it forward.
    invoke("resetMyPoses", 5);
    if (engine::AudioSource* audio = myaudio.get()) audio->Play();
}

void RagDollAndCharacter_kv::resetMyPoses() {
    // Does nothing if the body has already settled; otherwise it frees a place under the cap.
    stopSimulating();
    engine::CapsuleCollider* capsule = myCaps.get();
    for (std::size_t i = 0; i < myColliders.size(); ++i) {
        engine::Collider* c = myColliders[i].get();
        if (!c || c == capsule) continue;
        c->transform().setLocalPosition(myColliderPoses[i]);
        c->transform().setLocalRotation(myColliderTurns[i]);
        c->setEnabled(false);
    }
    for (const auto& rig : myrigs)
        if (engine::Rigidbody* r = rig.get()) r->setIsKinematic(true);
    if (engine::Animator* anim = myAnim.get()) anim->setEnabled(true);
    if (capsule) capsule->setEnabled(true);
    ragDollIsReady = false;
    // Set before the object is switched off; this timer is what brings the character back.
    invoke("delayReady", 10);
    IamFree = true;
    gameObject().setActive(false);
}

const bool RagDollAndCharacter_kv::s_registered = [] {
    engine::PropertyRegistry::global()
        .add<RagDollAndCharacter_kv>("RagDollAndCharacter_kv", "Behaviour")
        .field("playerWatchingMe", &RagDollAndCharacter_kv::playerWatchingMe)
        .field("allreayDie", &RagDollAndCharacter_kv::allreayDie)
        .field("myAnim", &RagDollAndCharacter_kv::myAnim)
        .field("myCaps", &RagDollAndCharacter_kv::myCaps)
        .field("myaudio", &RagDollAndCharacter_kv::myaudio)
        .field("myrigs", &RagDollAndCharacter_kv::myrigs)
        .field("myColliders", &RagDollAndCharacter_kv::myColliders)
        .field("myColliderPoses", &RagDollAndCharacter_kv::myColliderPoses)
        .field("ragDollIsReady", &RagDollAndCharacter_kv::ragDollIsReady)
        .field("isTriggered", &RagDollAndCharacter_kv::isTriggered)
        .field("rand", &RagDollAndCharacter_kv::rand)
        .field("IamFree", &RagDollAndCharacter_kv::IamFree);
    return true;
}();

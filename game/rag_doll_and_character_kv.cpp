#include "game/rag_doll_and_character_kv.h"

#include <string>

#include "engine/core/property_registry.h"
#include "engine/core/random.h"
#include "game/player_postion.h"

namespace {

// The active objects of a subtree, root first, depth first.
template <class T, class Visit>
void eachActiveInTree(engine::GameObject& object, Visit&& visit) {
    if (!object.activeInHierarchy()) return;
    for (T* c : object.getComponents<T>()) visit(c);
    for (engine::Transform* child : object.transform().children())
        eachActiveInTree<T>(child->gameObject(), visit);
}

}  // namespace

std::span<const engine::Operation> RagDollAndCharacter_kv::operations() const {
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
    myColliderPoses.assign(myColliders.size(), engine::Vector3{});
    myColliderTurns.assign(myColliders.size(), engine::Quaternion{});
    enableOrDisableRagDoll(false);
    IamFree = false;
}

void RagDollAndCharacter_kv::Start() {
    CharAnimations();
    invoke("delayReady", 1);
}

void RagDollAndCharacter_kv::CharAnimations() {
    static const char* const kStartTriggers[] = {"isheat1", "isheat2", "isheat3", "isheat4", "isheat5", "isheat6"};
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
        if (!enableIt) {
            myColliderPoses[i] = c->transform().localPosition();
            myColliderTurns[i] = c->transform().localRotation();
        }
        c->setEnabled(enableIt);
    }
}

void RagDollAndCharacter_kv::delayReady() {
    ragDollIsReady = true;
    gameObject().setActive(true);
    if (allreayDie) PlayerPostion::addCharHere(&transform());
}

void RagDollAndCharacter_kv::OnTriggerEnter(engine::Collider&) {
    if (!ragDollIsReady) return;
    isTriggered = true;
    allreayDie = true;
    enableOrDisableRagDoll(true);
    invoke("resetMyPoses", 5);
    if (engine::AudioSource* audio = myaudio.get()) audio->Play();
}

void RagDollAndCharacter_kv::resetMyPoses() {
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

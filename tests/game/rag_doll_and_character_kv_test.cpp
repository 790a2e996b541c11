// City characters: knocked down into ragdolls, hidden after 5 s, back 10 s
// later at the scene's return points, one point per return.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/anim/humanoid_controller.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/property_registry.h"
#include "engine/core/random.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "game/player_postion.h"
#include "game/rag_doll_and_character_kv.h"
#include "tests/support/engine_test.h"

namespace {

// Builds three-bone characters, starts their falls and moves the test clock just past each timed
// change to see what switched. Component state is read by name through the property registry,
// while ragdollOn() looks at the animator, capsule and bones directly. A case that needs a fall
// first lets the character run for a little over a second, because earlier contacts are ignored.
// Characters share one list of return points with one counter, so the order in which they return
// decides who gets which point.
constexpr int kBones = 3;

// Rest position of bone i relative to the root: heights 0.4, 0.9 and 1.4. With boxes 0.3 high this
// leaves gaps of 0.2, so the bones do not overlap at rest.
engine::Vector3 bonePose(int i) { return {0, 0.4f + 0.5f * i, 0}; }

// The world owns these objects and the struct only points at them, so a copy means the same
// character and the pointers are good until the root is destroyed.
struct Character {
    engine::GameObject* root = nullptr;
    RagDollAndCharacter_kv* kv = nullptr;
    engine::Animator* anim = nullptr;
    engine::CapsuleCollider* capsule = nullptr;
    std::vector<engine::GameObject*> bones;
};

class RagdollTest : public testing_support::EngineTest {
protected:
    // The ground box is 1 high and centred at y -0.5, which puts its top at y 0, where the
    // characters stand. Without it the loose bones would have nothing to land on.
    RagdollTest() {
        auto& ground = world().createObject("Ground");
        ground.transform().setPosition({0, -0.5f, 0});
        ground.addComponent<engine::BoxCollider>().setSize({200, 1, 200});
    }

    Character character(const std::string& name, engine::Vector3 at, bool withSound = true) {
        engine::World::Batch batch(world());
        Character c;
        c.root = &world().createObject(name);
        c.root->transform().setPosition(at);
        c.anim = &c.root->addComponent<engine::Animator>(engine::HumanoidController::pedestrian());
        c.capsule = &c.root->addComponent<engine::CapsuleCollider>();
        // A silent character has no AudioSource at all, rather than a source without a clip.
        if (withSound) {
            auto& sound = c.root->addComponent<engine::AudioSource>();
            // Turned off so that plays() counts knock-down sounds and not one started by the
            // creation of the character.
            sound.playOnAwake = false;
            sound.clip = std::make_shared<engine::AudioClip>("Fall", 0.5);
        }
        for (int i = 0; i < kBones; ++i) {
            auto& bone = world().createObject(name + " bone " + std::to_string(i), &c.root->transform());
            bone.transform().setLocalPosition(bonePose(i));
            bone.addComponent<engine::BoxCollider>().setSize({0.3f, 0.3f, 0.3f});
            bone.addComponent<engine::Rigidbody>();
            c.bones.push_back(&bone);
        }
        // Added last, when the animator, capsule, sound and bones it works on are already there.
        c.kv = &c.root->addComponent<RagDollAndCharacter_kv>();
        return c;
    }

    // Point i of the scene sits at index i of the list. The points are turned 90 degrees about y
    // while characters are created unturned, so a case can tell whether a return copies the
    // rotation as well as the position.
    PlayerPostion& returnPoints(std::vector<engine::Vector3> places) {
        auto& o = world().createObject("ReturnPoints");
        auto& list = o.addComponent<PlayerPostion>();
        for (std::size_t i = 0; i < places.size(); ++i) {
            auto& p = world().createObject("Point " + std::to_string(i), &o.transform());
            p.transform().setPosition(places[i]);
            p.transform().setEulerAngles({0, 90, 0});
            list.array.emplace_back(&p.transform());
        }
        return list;
    }

    /// Something enters the character's trigger volume.
    void touch(Character& c) { c.kv->OnTriggerEnter(*c.capsule); }

    // Returns the value as text, so callers compare with strings such as "true" or "2". An unknown
    // name fails the test with the registry's message but does not stop it.
    static std::string field(const engine::Component& c, std::string_view name) {
        engine::Value v;
        std::string error;
        EXPECT_TRUE(engine::PropertyRegistry::global().get(c, name, v, error)) << error;
        return engine::formatValue(v);
    }

    // Tells whether the bones are with physics, and fails the test if only some parts have
    // switched. Both flags start true and each bone can only clear them: one free bone among two
    // held ones clears both, and the check that they differ fails.
    static bool ragdollOn(const Character& c) {
        bool bonesFree = true, bonesHeld = true;
        for (auto* bone : c.bones) {
            const bool dynamic = !bone->getComponent<engine::Rigidbody>()->isKinematic();
            const bool colliding = bone->getComponent<engine::BoxCollider>()->enabled();
            bonesFree = bonesFree && dynamic && colliding;
            bonesHeld = bonesHeld && !dynamic && !colliding;
        }
        const bool animated = c.anim->enabled() && c.capsule->enabled();
        // A settled fall has held bones but a disabled animator, so it would fail here as well.
        // Between settling and the reset, ask simulating() instead.
        EXPECT_TRUE(bonesFree != bonesHeld && animated == bonesHeld) << "a half-switched ragdoll";
        return bonesFree;
    }

    // Counts the plays recorded so far, not the sounds still running: two contacts a second apart
    // give 2 although the clip lasts only 0.5 s.
    std::size_t plays() { return world().subsystem<engine::AudioSystem>().plays().size(); }

    static void expectAt(const engine::GameObject& o, engine::Vector3 p) {
        const engine::Vector3 at = o.transform().position();
        EXPECT_NEAR(at.x, p.x, 1e-4);
        EXPECT_NEAR(at.y, p.y, 1e-4);
        EXPECT_NEAR(at.z, p.z, 1e-4);
    }
};

TEST_F(RagdollTest, BothClassesAreMadeByNameWithTheirFieldsInOrder) {
    struct Case {
        const char* cls;
        std::vector<std::string> fields;
    };
    const Case cases[] = {
        {"RagDollAndCharacter_kv",
         {"playerWatchingMe", "allreayDie", "myAnim", "myCaps", "myaudio", "myrigs", "myColliders", "myColliderPoses",
          "ragDollIsReady", "isTriggered", "rand", "IamFree"}},
        {"PlayerPostion", {"array", "counter"}},
    };
    auto& registry = engine::PropertyRegistry::global();
    // The inherited fields come first in the registry's list, so this many are cut from the front
    // below and only the class's own names are compared, order included.
    const std::size_t inherited = registry.fields(*registry.findClass("Behaviour")).size();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cls);
        auto& o = world().createObject(c.cls);
        std::string error;
        ASSERT_NE(registry.create(o, c.cls, error), nullptr) << error;
        std::vector<std::string> own;
        for (const engine::FieldInfo* f : registry.fields(*registry.findClass(c.cls)))
            own.push_back(f->name);
        own.erase(own.begin(), own.begin() + static_cast<std::ptrdiff_t>(inherited));
        EXPECT_EQ(own, c.fields);
    }
    // mee belongs to the class and not to an object, so it is absent from the field list above and
    // is read through getStatic.
    engine::Value mee;
    std::string error;
    EXPECT_TRUE(registry.getStatic("PlayerPostion", "mee", mee, error)) << error;
}

TEST_F(RagdollTest, AContactHandsTheBonesToPhysicsAndTheResetRestoresThePose) {
    Character c = character("Walker", {0, 0, 0});
    EXPECT_FALSE(ragdollOn(c)) << "animated from creation";
    EXPECT_EQ(field(*c.kv, "IamFree"), "false");
    step();
    // The character becomes ready about a second after it starts, and 1.05 s goes just past that.
    // A contact at 0.5 s, tried in a later case, has no effect.
    advance(1.05);
    ASSERT_EQ(field(*c.kv, "ragDollIsReady"), "true");

    touch(c);
    EXPECT_TRUE(ragdollOn(c));
    EXPECT_EQ(plays(), 1u) << "the knock-down sound";
    advance(2);
    // Bone 2 rests at height 1.4, so it has to be below 1.3 by now.
    EXPECT_LT(c.bones[2]->transform().localPosition().y, bonePose(2).y - 0.1f) << "the bones fall";

    // Together with the 2 s above this makes 5.1 s since the contact, just past the reset.
    advance(3.1);
    EXPECT_FALSE(c.root->activeSelf());
    EXPECT_FALSE(ragdollOn(c));
    EXPECT_EQ(field(*c.kv, "IamFree"), "true");
    EXPECT_EQ(field(*c.kv, "ragDollIsReady"), "false");
    for (int i = 0; i < kBones; ++i) {
        const engine::Vector3 p = c.bones[i]->transform().localPosition();
        EXPECT_NEAR(p.y, bonePose(i).y, 1e-4) << "bone " << i << " back in its rest pose";
        EXPECT_NEAR(p.x, 0, 1e-4);
    }
}

TEST_F(RagdollTest, AHazardVolumeMovedOntoTheCharacterKnocksItDown) {
    Character c = character("Walker", {0, 0, 0});
    auto& fire = world().createObject("Fire");
    fire.transform().setPosition({50, 0, 0});
    fire.addComponent<engine::BoxCollider>().setIsTrigger(true);
    step();
    advance(1.05);
    // Physics runs with the volume still far away first, which shows that the character does not
    // fall without a contact.
    fixedSteps(2);
    ASSERT_FALSE(ragdollOn(c));
    // The overlap is noticed by the fixed steps that follow, so this case covers the way through
    // the physics engine that touch() skips.
    fire.transform().setPosition({0, 1, 0});
    fixedSteps(2);
    EXPECT_TRUE(ragdollOn(c));
}

// Points go out in the order of return: A comes back first and takes point 0, B follows 0.2 s
// later and takes point 1. A is sampled 0.1 s before and after the 5 s and 15 s marks, so a timer
// that is off by more than that fails.
TEST_F(RagdollTest, KnockedDownAtZeroHiddenAtFiveBackAtFifteenAtTheNextReturnPoint) {
    const std::vector<engine::Vector3> points{{20, 0, 0}, {30, 0, 0}};
    returnPoints(points);
    Character a = character("A", {0, 0, 0});
    Character b = character("B", {5, 0, 0});
    step();
    advance(1.05);

    touch(a);  // time 0
    advance(0.2);
    touch(b);  // B goes down at 0.2 and returns at 15.2
    advance(4.7);  // 4.9
    EXPECT_TRUE(a.root->activeSelf());
    advance(0.2);  // 5.1
    EXPECT_FALSE(a.root->activeSelf());
    advance(9.8);  // 14.9
    EXPECT_FALSE(a.root->activeSelf());
    advance(0.2);  // 15.1
    EXPECT_TRUE(a.root->activeSelf());
    expectAt(*a.root, points[0]);
    EXPECT_NEAR(a.root->transform().eulerAngles().y, 90, 1e-3) << "the point's rotation too";
    EXPECT_FALSE(ragdollOn(a));
    EXPECT_EQ(field(*a.kv, "ragDollIsReady"), "true");

    EXPECT_FALSE(b.root->activeSelf());
    advance(0.2);  // 15.3
    EXPECT_TRUE(b.root->activeSelf());
    expectAt(*b.root, points[1]);

    // Every point used: the next return stays where it was knocked down.
    touch(a);
    // Covers the whole cycle, 5 s lying and 10 s away, with 0.2 s to spare.
    advance(15.2);
    EXPECT_TRUE(a.root->activeSelf());
    expectAt(*a.root, points[0]);
}

// Each contact runs its own timers and neither cancels the other: resets at 5 and 6 s, returns at
// 15 and 16 s. One character therefore uses two points, and the third is left over.
TEST_F(RagdollTest, TwoContactsASecondApartGiveTwoResetsAndTwoReturns) {
    const std::vector<engine::Vector3> points{{20, 0, 0}, {30, 0, 0}, {40, 0, 0}};
    PlayerPostion& list = returnPoints(points);
    Character c = character("Walker", {0, 0, 0});
    step();
    advance(1.05);
    touch(c);  // 0
    advance(1);
    touch(c);  // 1
    EXPECT_EQ(plays(), 2u);
    advance(4.1);  // 5.1: first reset
    EXPECT_FALSE(c.root->activeSelf());
    // Moved by hand between the two resets, so finding it at x 0 again shows that the second one
    // ran.
    c.bones[0]->transform().setLocalPosition({3, 3, 3});
    advance(1);  // 6.1: second reset puts the bone back again
    EXPECT_NEAR(c.bones[0]->transform().localPosition().x, 0, 1e-4);
    advance(9);  // 15.1
    EXPECT_TRUE(c.root->activeSelf());
    expectAt(*c.root, points[0]);
    advance(1);  // 16.1
    expectAt(*c.root, points[1]);
    EXPECT_EQ(field(list, "counter"), "2");
    // Without a new contact, no third return may carry the character on to x 40.
    advance(30);
    expectAt(*c.root, points[1]);
}

TEST_F(RagdollTest, ContactsBeforeReadyOrWhileAwayChangeNothing) {
    struct Case {
        const char* name;
        bool knockedDownFirst;  // then touched again while away
    };
    const Case cases[] = {{"in the first second", false}, {"while away", true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const std::vector<engine::Vector3> points{{20, 0, 0}, {30, 0, 0}};
        PlayerPostion& list = returnPoints(points);
        Character c = character("Walker", {0, 0, 0});
        step();
        if (k.knockedDownFirst) {
            advance(1.05);
            touch(c);
            advance(8);  // away since 5
            ASSERT_FALSE(c.root->activeSelf());
        } else {
            advance(0.5);
        }
        // Taken before the contact so that the same checks fit both rows: no sound so far in the
        // first, one in the second. ragdollOn() is false in both, since the reset at 5 s has
        // already put the bones back.
        const std::size_t sounds = plays();
        const bool ragdoll = ragdollOn(c);
        touch(c);
        EXPECT_EQ(ragdollOn(c), ragdoll);
        EXPECT_EQ(plays(), sounds);
        // Long enough for either row. The second is 8 s into its fall and returns at 15 s, and a
        // fall wrongly started by the ignored contact would also have returned by now and raised
        // the counter.
        advance(20);
        EXPECT_TRUE(c.root->activeSelf());
        EXPECT_EQ(field(list, "counter"), k.knockedDownFirst ? "1" : "0") << "one return at most";
        // Both rows run in one test and share the world. The step lets the destruction take effect
        // before the process state is reset; otherwise the second row would meet the list and
        // character of the first.
        for (auto* root : world().roots()) root->destroy();
        step();
        testing_support::resetProcessState();
    }
}

TEST_F(RagdollTest, WithoutReturnPointsTheCharacterComesBackWhereItWas) {
    Character c = character("Walker", {7, 0, 3});
    step();
    advance(1.05);
    touch(c);
    advance(15.2);
    EXPECT_TRUE(c.root->activeSelf());
    // The fall moves the bones and not the root, so with no list to place it the character
    // reappears on its old spot.
    expectAt(*c.root, {7, 0, 3});
}

TEST_F(RagdollTest, WithoutASoundSourceItRagdollsSilently) {
    Character c = character("Mute", {0, 0, 0}, false);
    step();
    advance(1.05);
    // Drops what was logged during the setup, so the check below sees only the contact: a missing
    // sound source must not even cause a warning.
    log.clear();
    touch(c);
    EXPECT_TRUE(ragdollOn(c));
    EXPECT_EQ(plays(), 0u);
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(RagdollTest, TheStartAnimationIsOneOfTheFirstSixNeverTheFastWalk) {
    // The pedestrian controller's state for each start trigger, "isheat1" first.
    const std::array<std::string, 6> states{"LookAround", "Wave", "Walk", "Talk", "Dance", "Clap"};
    // A fixed seed makes the draws repeat from run to run. If the draw is even, 90 characters miss
    // a given one of the six values with a chance of (5/6)^90, less than one in ten million.
    engine::Random::seed(3);
    std::vector<Character> crowd;
    for (int i = 0; i < 90; ++i) crowd.push_back(character("P" + std::to_string(i), {i * 2.0f, 0, 0}));
    step(2);
    std::set<int> drawn;
    for (const Character& c : crowd) {
        const int r = std::stoi(field(*c.kv, "rand"));
        ASSERT_GE(r, 1);
        ASSERT_LE(r, 6);
        drawn.insert(r);
        // Two frames in, the fade into the start animation is still running.
        const std::string entered = c.anim->isInTransition() ? c.anim->nextStateName() : c.anim->currentStateName();
        // rand counts from 1 and the array from 0, so a draw of 3 must have entered states[2],
        // "Walk".
        EXPECT_EQ(entered, states[r - 1]) << c.root->name();
        EXPECT_NE(entered, "FastWalk");
        // A trigger that is still set could start its state later, so not having entered the fast
        // walk yet is not enough.
        EXPECT_FALSE(c.anim->isTriggerSet("isheat7"));
    }
    EXPECT_EQ(drawn.size(), 6u) << "all six start animations are drawn";
}

// A fallen character's bones stop simulating once they lie still (4 s after
// the fall at the latest) and stay where they fell; the 5 s and 15 s hold.
TEST_F(RagdollTest, AFallenCharacterSettlesWhereItFellUntilTheReset) {
    Character c = character("Walker", {0, 0, 0});
    step();
    advance(1.05);
    auto& physics = world().subsystem<engine::PhysicsWorld>();
    fixedSteps(1);
    // Taken while the character stands, so its capsule is part of the number. That is why the
    // count after settling is expected to be one lower and not the same.
    const int standing = physics.simulatedObjectCount();
    touch(c);
    EXPECT_TRUE(c.kv->simulating());
    fixedSteps(1);
    EXPECT_GT(physics.simulatedObjectCount(), standing) << "the bones join the simulation";
    advance(RagDollAndCharacter_kv::kSettleSeconds + 0.05);
    EXPECT_FALSE(c.kv->simulating());
    EXPECT_EQ(physics.simulatedObjectCount(), standing - 1) << "the bones leave it; the capsule stays off while it lies";
    std::vector<engine::Vector3> lying;
    for (auto* bone : c.bones) {
        EXPECT_TRUE(bone->getComponent<engine::Rigidbody>()->isKinematic());
        EXPECT_FALSE(bone->getComponent<engine::BoxCollider>()->enabled());
        // World positions, compared again 0.8 s later to show that a settled body neither slides
        // nor snaps to its rest pose before the reset.
        lying.push_back(bone->transform().position());
    }
    EXPECT_FALSE(c.anim->enabled()) << "still lying, not animated";
    EXPECT_LT(lying[2].y, c.root->transform().position().y + bonePose(2).y - 0.1f) << "settled where it fell";
    advance(0.8);  // 4.85 s after the fall
    for (std::size_t i = 0; i < c.bones.size(); ++i) {
        const engine::Vector3 p = c.bones[i]->transform().position();
        EXPECT_NEAR(p.x, lying[i].x, 1e-5);
        EXPECT_NEAR(p.y, lying[i].y, 1e-5);
        EXPECT_NEAR(p.z, lying[i].z, 1e-5);
    }
    EXPECT_TRUE(c.root->activeSelf());
    advance(0.25);  // 5.1
    EXPECT_FALSE(c.root->activeSelf());
    EXPECT_FALSE(ragdollOn(c));
    for (int i = 0; i < kBones; ++i)
        EXPECT_NEAR(c.bones[i]->transform().localPosition().y, bonePose(i).y, 1e-4) << "the reset pose";
    advance(10);
    EXPECT_TRUE(c.root->activeSelf());

    // Knocked down again, it falls and settles again.
    touch(c);
    EXPECT_TRUE(ragdollOn(c));
    EXPECT_TRUE(c.kv->simulating());
}

// Past the cap, the falls farthest from the camera settle at once; the nearest simulate.
TEST_F(RagdollTest, OnlyTheNearestFallsToTheCameraSimulatePastTheCap) {
    auto& eye = world().createObject("Main Camera");
    eye.addComponent<engine::Camera>();
    const std::size_t cap = RagDollAndCharacter_kv::kMaxSimulated;
    std::vector<Character> crowd;
    // Fallen in an order that is not their distance: far, near, far, near ...
    for (std::size_t i = 0; i < cap + 4; ++i) {
        // For i from 0 to 3 this gives x = 100, 4, 106 and 10. The camera is never moved, so x
        // alone ranks the falls by distance.
        const float x = (i % 2 ? 1.0f : 100.0f) + 3.0f * static_cast<float>(i);
        crowd.push_back(character("P" + std::to_string(i), {x, 0, 0}));
    }
    step();
    advance(1.05);
    // The falls come one at a time, the first of them at x 100. Once the cap is reached, a nearer
    // fall has to push out a farther one that is already simulating; turning away latecomers would
    // keep the wrong ones.
    for (Character& c : crowd) touch(c);
    std::vector<float> simulating, settled;
    // Read with no time advanced since the contacts, so the choice must already have been made
    // inside touch().
    for (const Character& c : crowd)
        (c.kv->simulating() ? simulating : settled).push_back(c.root->transform().position().x);
    ASSERT_EQ(simulating.size(), cap);
    ASSERT_EQ(settled.size(), 4u);
    EXPECT_LT(*std::max_element(simulating.begin(), simulating.end()),
              *std::min_element(settled.begin(), settled.end()))
        << "every simulated fall is nearer the camera than every settled one";
    for (const Character& c : crowd) {
        if (c.kv->simulating()) continue;
        for (auto* bone : c.bones) EXPECT_TRUE(bone->getComponent<engine::Rigidbody>()->isKinematic());
    }
    advance(5);
    for (const Character& c : crowd) EXPECT_FALSE(c.root->activeSelf()) << "hidden at 5 s, settled or not";
}

}  // namespace

// The power hazards: what fire, ice and spikes do to enemies, cars and props,
// the whirl around the spikes and the hurricane, the blast and the release of
// the ice pieces.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/core/property_registry.h"
#include "engine/core/time.h"
#include "game/blast_particles.h"
#include "game/effect_controller.h"
#include "game/fire_storm.h"
#include "game/harricane.h"
#include "game/ice_bergs.h"
#include "game/rotate_around.h"
#include "game/spikes.h"
#include "tests/game/hazard_fixture.h"

namespace {

using engine::GameObject;
using engine::Vector3;
using hazard_test::HazardFixture;
using hazard_test::kAway;

using HazardTest = HazardFixture;

/// Notes what a caught enemy looks like at the moment its defeat is told.
class DefeatWitness : public engine::Behaviour, public kits::shooter::DefeatListener {
public:
    // Called in the middle of the defeat, so it records the state between the painting and the
    // stopping. It follows its pointers unchecked, so it belongs on an object made by enemy(),
    // which has the controller, mesh, animator and agent it reads.
    void onDefeated(kits::shooter::EnemyAI&) override {
        auto* controller = gameObject().getComponent<EnemyController>();
        skin = controller->enemyMaterialObject->getComponent<engine::SkinnedMeshRenderer>()->sharedMaterial().get();
        animating = gameObject().getComponent<engine::Animator>()->enabled();
        speed = gameObject().getComponent<engine::NavMeshAgent>()->speed();
    }
    const engine::Material* skin = nullptr;
    bool animating = false;
    // Starts below any real speed, so a witness that was not told cannot be mistaken for one that
    // saw a stopped agent.
    float speed = -1;
};

// Lets one test body run over several hazard classes as plain table data.
enum class Kind { Fire, Ice, Spikes, Hurricane };

const char* nameOf(Kind kind) {
    switch (kind) {
        case Kind::Fire: return "fire storm";
        case Kind::Ice: return "ice";
        case Kind::Spikes: return "spikes";
        case Kind::Hurricane: return "hurricane";
    }
    // Reached only by a value outside the enumerators, since each of the four returns above.
    return "";
}

// Builds a hazard class chosen at run time and knows which material goes with it, so the tests
// below can loop over kinds instead of repeating themselves per class. Hazards stay put while
// enemies, cars and props are moved in from kAway, which makes the step of the first contact
// known.
class HazardKinds : public HazardFixture {
protected:
    // Turns a run-time kind into the matching template call. The result is the common base, so a
    // test that needs Spikes or Harricane members must cast, and may do so only for the kind it
    // asked for.
    engine::Behaviour& make(Kind kind, Vector3 at = {0, 0, 0}, float size = 4, bool trigger = true) {
        const std::string name = nameOf(kind);
        switch (kind) {
            case Kind::Fire: return hazard<FireStorm>(name, at, size, trigger);
            case Kind::Ice: return hazard<IceBergs>(name, at, size, trigger);
            case Kind::Spikes: return hazard<Spikes>(name, at, size, trigger);
            case Kind::Hurricane: return hazard<Harricane>(name, at, size, trigger);
        }
        return hazard<FireStorm>(name, at, size, trigger);
    }
    // Spikes and hurricane share the black hole material. It is expected on enemies caught by
    // spikes, while cars and props caught by either of the two keep their own paint.
    const engine::Material* materialOf(Kind kind) {
        return kind == Kind::Fire ? fire.get() : kind == Kind::Ice ? ice.get() : blackhole.get();
    }
    // Measures in three dimensions, so a height difference counts too. The test about riding
    // height uses the horizontal distance instead.
    float distance(GameObject& o, Vector3 p) { return Vector3::distance(o.transform().position(), p); }
};

TEST_F(HazardKinds, AnEnemyCaughtTakesTheMaterialFreezesCountsOnceAndTheHazardGoesQuietTwoSecondsLater) {
    for (Kind kind : {Kind::Fire, Kind::Ice, Kind::Spikes}) {
        SCOPED_TRACE(nameOf(kind));
        GameObject& first = enemy("EnemyAI 0");
        // With two enemies registered, catching one does not complete the mission.
        GameObject& second = enemy("EnemyAI 1");
        engine::Behaviour& h = make(kind);
        GameObject& early = prop("early");
        GameObject& late = prop("late");
        // Enemies register in their first frame, so the count below would still be 0 without this
        // step.
        step();
        ASSERT_EQ(manager->enemyBehaviourCount, 2);

        // moveTo runs one fixed step, and the checks that follow need no further frame: paint,
        // defeat, stop and count all happen within the contact.
        moveTo(first, {0, 0, 0});
        EXPECT_EQ(log.count("nameeeeeeeeee EnemyAI 0"), 1);
        EXPECT_EQ(skinOf(first), materialOf(kind));
        EXPECT_TRUE(first.getComponent<kits::shooter::EnemyAI>()->deathStepDone());
        EXPECT_FALSE(first.getComponent<engine::Animator>()->enabled());
        EXPECT_EQ(first.getComponent<engine::NavMeshAgent>()->speed(), 0);
        EXPECT_EQ(*M_GameManager::enemiesCount, 1);
        EXPECT_EQ(log.count("deathhhhhhhhh"), 1);

        advance(1.9);
        // The pointer is kept across the quiet moment because the collider is switched off, not
        // removed.
        auto* box = h.gameObject().getComponent<engine::BoxCollider>();
        EXPECT_TRUE(box->enabled()) << "still live just before 2 s";
        // Shows that the volume still works after its first catch: spikes give the prop a whirl,
        // while fire and ice paint it.
        moveTo(early, {0, 0, 0});
        if (kind == Kind::Spikes)
            EXPECT_NE(early.getComponent<RotateAround>(), nullptr);
        else
            EXPECT_EQ(meshOf(early), materialOf(kind));

        // 1.9 + 0.15 = 2.05 s since the catch, plus the fixed step that moved the early prop, so
        // the 2 s limit has passed.
        advance(0.15);
        EXPECT_FALSE(box->enabled());
        moveTo(late, {0, 0, 0});
        moveTo(second, {0, 0, 0});
        // Extra frames give a late reaction time to show before the checks that nothing happened.
        step(3);
        EXPECT_EQ(meshOf(late), paint.get());
        EXPECT_EQ(late.getComponent<RotateAround>(), nullptr);
        EXPECT_EQ(skinOf(second), paint.get());
        EXPECT_FALSE(second.getComponent<kits::shooter::EnemyAI>()->deathStepDone());
        EXPECT_EQ(log.count("nameeeeeeeeee EnemyAI 1"), 0);
        EXPECT_EQ(*M_GameManager::enemiesCount, 1);
        fresh();
    }
}

TEST_F(HazardKinds, TheEnemyTakesTheMaterialBeforeItsDefeatAndStopsAfterIt) {
    GameObject& e = enemy("EnemyAI 0");
    enemy("EnemyAI 1");
    auto& witness = e.addComponent<DefeatWitness>();
    // A speed other than 0 is needed to tell an agent that is still walking from one already
    // stopped when the witness is told.
    e.getComponent<engine::NavMeshAgent>()->setSpeed(3);
    make(Kind::Fire);
    step();
    moveTo(e, {0, 0, 0});
    // These three values were noted during the defeat and the two below are read after the
    // contact. Together they fix the order: paint first, then the defeat, then the stop.
    EXPECT_EQ(witness.skin, fire.get());
    EXPECT_TRUE(witness.animating);
    EXPECT_EQ(witness.speed, 3);
    EXPECT_FALSE(e.getComponent<engine::Animator>()->enabled());
    EXPECT_EQ(e.getComponent<engine::NavMeshAgent>()->speed(), 0);
}

TEST_F(HazardKinds, ARagdollDefeatThatRemovesTheEnemysPartsStillEndsWithAStillEnemy) {
    GameObject& e = enemy("EnemyAI 0");
    enemy("EnemyAI 1");
    auto& ai = *e.getComponent<kits::shooter::EnemyAI>();
    ai.deathMode = kits::shooter::EnemyAI::DeathMode::Ragdoll;
    ai.removeComponentsAfterDeath = true;
    make(Kind::Spikes);
    step();
    moveTo(e, {0, 0, 0});
    // Gives the kit time to finish removing its parts, so the checks see what is left. The
    // animator and the skin are not among the removed parts and must still show a stopped, painted
    // enemy.
    step(3);
    EXPECT_EQ(*M_GameManager::enemiesCount, 1);
    EXPECT_EQ(skinOf(e), blackhole.get());
    EXPECT_FALSE(e.getComponent<engine::Animator>()->enabled());
    EXPECT_EQ(e.getComponent<kits::shooter::EnemyAI>(), nullptr) << "the kit took its parts away";
}

TEST_F(HazardKinds, AnEnemyAlreadyDefeatedTakesTheNewMaterialButIsNotCountedAgain) {
    struct Case {
        const char* name;
        std::function<void(GameObject&)> defeat;
    } cases[] = {
        {"shot down", [](GameObject& e) { e.getComponent<kits::shooter::Health>()->takeDamage(1000); }},
        {"caught by ice", [this](GameObject& e) {
             // This ice spans x from -22 to -18 and the fire from -2 to 2, so the enemy is
             // defeated by the ice before it touches the fire.
             make(Kind::Ice, {-20, 0, 0});
             moveTo(e, {-20, 0, 0});
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject& e = enemy("EnemyAI 0");
        enemy("EnemyAI 1");
        make(Kind::Fire);
        step();
        c.defeat(e);
        step();
        ASSERT_EQ(*M_GameManager::enemiesCount, 1);
        // The kit switches the capsule off at the defeat; what still touches is the body.
        ASSERT_FALSE(e.getComponent<engine::CapsuleCollider>()->enabled());
        // With the capsule off the enemy would have no enabled collider of its own to touch the
        // fire, so a box stands in for the body.
        e.addComponent<engine::BoxCollider>();
        moveTo(e, {0, 0, 0});
        EXPECT_EQ(skinOf(e), fire.get());
        EXPECT_EQ(*M_GameManager::enemiesCount, 1);
        EXPECT_EQ(log.count("deathhhhhhhhh"), 1);
        fresh();
    }
}

// Fire and ice paint a car or prop and add no whirl; spikes and hurricane add one whirl and leave
// the paint alone. The single paints flag therefore decides both the expected material and the
// expected number of RotateAround components.
TEST_F(HazardKinds, EachHazardsCarAndPropRules) {
    struct Case {
        Kind kind;
        bool paints;
        int carLogs;
    } cases[] = {{Kind::Fire, true, 1}, {Kind::Ice, true, 1}, {Kind::Spikes, false, 0}, {Kind::Hurricane, false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(nameOf(c.kind));
        GameObject& taxi = car("Taxi");
        GameObject& crate = prop("Crate");
        make(c.kind);
        step();
        moveTo(taxi, {0, 0, 0});
        moveTo(crate, {0, 0, 0});
        // The collider that touches is on the child "Collider", yet the line must carry the root's
        // name, so the hazard has to find its way up to the car.
        EXPECT_EQ(log.count("icccccccccccceeeeeeeeeeeeee  Taxi"), c.carLogs);
        EXPECT_EQ(bodyOf(taxi), c.paints ? materialOf(c.kind) : paint.get());
        EXPECT_EQ(meshOf(crate), c.paints ? materialOf(c.kind) : paint.get());
        EXPECT_EQ(taxi.getComponents<RotateAround>().size(), c.paints ? 0u : 1u) << "on the car's root";
        EXPECT_EQ(controllerOf(taxi).isRotateScriptAttached, !c.paints);
        EXPECT_EQ(crate.getComponents<RotateAround>().size(), c.paints ? 0u : 1u);
        // Neither object is an enemy, so the line written for a caught enemy must not appear.
        EXPECT_EQ(log.count("nameeeeeeeeee"), 0);
        fresh();
    }
}

TEST_F(HazardKinds, APropThatBumpsIntoASolidHazardGetsThePropRule) {
    for (Kind kind : {Kind::Fire, Kind::Ice, Kind::Spikes, Kind::Hurricane}) {
        SCOPED_TRACE(nameOf(kind));
        make(kind, {0, 0, 0}, 4, false);
        // The solid box reaches up to y = 2 and the crate is half a unit from centre to face, so
        // at 2.45 the two overlap by 0.05 and the contact begins at once.
        GameObject& crate = prop("Crate", {0, 2.45f, 0});
        // The body lets the simulation bring about a solid collision, a different way in from the
        // trigger contacts used elsewhere.
        crate.addComponent<engine::Rigidbody>();
        fixedSteps(3);
        if (kind == Kind::Fire || kind == Kind::Ice)
            EXPECT_EQ(meshOf(crate), materialOf(kind));
        else
            EXPECT_EQ(crate.getComponents<RotateAround>().size(), 1u);
        fresh();
    }
}

TEST_F(HazardKinds, TheLastPaintWins) {
    struct Case {
        Kind first, second;
    } cases[] = {{Kind::Ice, Kind::Fire}, {Kind::Fire, Kind::Ice}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(nameOf(c.first)) + " then " + nameOf(c.second));
        make(c.first, {-20, 0, 0});
        make(c.second, {20, 0, 0});
        GameObject& crate = prop("Crate");
        GameObject& taxi = car("Taxi");
        step();
        moveTo(crate, {-20, 0, 0});
        moveTo(taxi, {-20, 0, 0});
        EXPECT_EQ(meshOf(crate), materialOf(c.first));
        moveTo(crate, {20, 0, 0});
        moveTo(taxi, {20, 0, 0});
        // Leaving both volumes and waiting 3 s shows that the paint neither ends with the contact
        // nor wears off.
        moveTo(crate, kAway);
        moveTo(taxi, kAway);
        advance(3);
        EXPECT_EQ(meshOf(crate), materialOf(c.second));
        EXPECT_EQ(bodyOf(taxi), materialOf(c.second));
        fresh();
    }
}

TEST_F(HazardKinds, ACaughtCarCirclesTheCentreClockwiseClosingInAtTwoUnitsASecond) {
    // At 30 wide the volume reaches 15 units from its middle, so a car placed 10 units out is
    // caught with room left to circle.
    Spikes& spikes = static_cast<Spikes&>(make(Kind::Spikes, {0, 0, 0}, 30));
    GameObject& taxi = car("Taxi");
    step();
    moveTo(taxi, {10, 0, 0});
    const Vector3 centre = spikes.centerObject->transform().position();
    const Vector3 start = taxi.transform().position() - centre;
    // Read after the catch, because moveTo has already run a step and the distance need not be
    // exactly 10 any more.
    const float before = start.magnitude();
    const Vector3 startHeading = taxi.transform().forward();
    step(60);  // one second
    const Vector3 now = taxi.transform().position() - centre;
    EXPECT_NEAR(now.magnitude(), before - 2, 1e-3);
    // One second turns the offset by 40 degrees and shortens it by 2: a car 10 units out ends 8
    // units out, 40 degrees further round.
    const Vector3 expected = engine::Quaternion::angleAxis(-40, {0, 1, 0}) * start.normalized() * (before - 2);
    EXPECT_NEAR(now.x, expected.x, 1e-3);
    EXPECT_NEAR(now.z, expected.z, 1e-3);
    const Vector3 heading = engine::Quaternion::angleAxis(-40, {0, 1, 0}) * startHeading;
    EXPECT_NEAR(taxi.transform().forward().x, heading.x, 1e-3) << "the car turns with its path";
    EXPECT_NEAR(taxi.transform().forward().z, heading.z, 1e-3);

    // At most 8 units remain after the first second, which takes 4 s at 2 units a second. The
    // fifth second shows that the car does not run past the centre.
    step(5 * 60);
    EXPECT_NEAR(distance(taxi, centre), 0, 1e-4) << "it stops on the centre";
}

TEST_F(HazardKinds, AWhirledCarKeepsItsOwnHeightOverTheRoad) {
    // The centre sits on the ground; the car's root rides 0.85 m up on its wheels.
    for (Kind kind : {Kind::Spikes, Kind::Hurricane}) {
        SCOPED_TRACE(nameOf(kind));
        make(kind, {0, 0, 0}, 30);
        GameObject& taxi = car("Taxi");
        step();
        moveTo(taxi, {10, 0.85f, 0});
        // The horizontal distance alone is compared, since the height is expected to stay at 0.85
        // and would distort a three-dimensional one.
        const float before = std::hypot(taxi.transform().position().x, taxi.transform().position().z);
        step(60);
        EXPECT_NEAR(taxi.transform().position().y, 0.85f, 1e-4) << "not pulled down to the centre";
        EXPECT_NEAR(std::hypot(taxi.transform().position().x, taxi.transform().position().z), before - 2, 1e-3)
            << "still closing in at 2 units a second";
        // The remaining distance of about 8 units is used up after 4 s, so the last 2 s are spent
        // on the centre line, where a pull downwards would show.
        step(6 * 60);
        EXPECT_NEAR(taxi.transform().position().y, 0.85f, 1e-4) << "and on the centre line it stays up";
        fresh();
    }
}

TEST_F(HazardKinds, WithTheSpikesAndAHurricaneBothThereTheWhirlClosesInTwiceAsFast) {
    make(Kind::Spikes, {0, 0, 0}, 30);
    make(Kind::Hurricane, {0, 0, 0}, 30);
    GameObject& crate = prop("Crate");
    step();
    moveTo(crate, {10, 0, 0});
    const float before = distance(crate, {0, 0, 0});
    step(60);
    // The spikes and the hurricane share a centre and each draw the crate in by 2 units a second,
    // so a crate 10 units out would be 6 units out after one second.
    EXPECT_NEAR(distance(crate, {0, 0, 0}), before - 4, 1e-3);
}

TEST_F(HazardKinds, ACaughtCarOrPropGetsOneWhirlOnly) {
    struct Case {
        bool isCar;
        Kind again;
    } cases[] = {{true, Kind::Spikes}, {true, Kind::Hurricane}, {false, Kind::Spikes}, {false, Kind::Hurricane}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.isCar ? "car" : "prop") + " caught again by " + nameOf(c.again));
        make(Kind::Spikes, {-20, 0, 0});
        make(c.again, {20, 0, 0});
        GameObject& o = c.isCar ? car("Taxi") : prop("Crate");
        step();
        moveTo(o, {-20, 0, 0});
        moveTo(o, kAway);
        // Coming back into the same volume is a new contact, and so is entering the second one
        // below. Neither may add another RotateAround, whichever kind the second hazard is.
        moveTo(o, {-20, 0, 0});
        moveTo(o, {20, 0, 0});
        EXPECT_EQ(o.getComponents<RotateAround>().size(), 1u);
        fresh();
    }
}

TEST_F(HazardKinds, TheWhirlFollowsOnlyTheNewestHazardAndStopsWhenItIsGone) {
    make(Kind::Spikes, {0, 0, 0}, 30);
    // The newest spikes are 4 wide and 100 units off, so they do not touch the taxi. They matter
    // because the static mee points to the hazard made last, and the whirl follows that one.
    Spikes& newest = static_cast<Spikes&>(make(Kind::Spikes, {100, 0, 0}));
    ASSERT_EQ(Spikes::mee->get(), &newest);
    GameObject& taxi = car("Taxi");
    step();
    moveTo(taxi, {10, 0, 0});  // caught by the older spikes
    const Vector3 farCentre{100, 0, 0};
    const float before = distance(taxi, farCentre);
    // 30 frames are half a second, so at 2 units a second the taxi comes 1 unit closer.
    step(30);
    EXPECT_NEAR(distance(taxi, farCentre), before - 1, 1e-3) << "it whirls around the newest spikes";

    newest.gameObject().destroy();
    // The destruction has to be finished before the resting place is read, or a last move could
    // still be mixed into it.
    step();
    const Vector3 resting = taxi.transform().position();
    step(60);
    EXPECT_EQ(taxi.transform().position(), resting) << "the older spikes do not take over";

    // The hurricane is far from the taxi and makes no contact. The whirl already on the taxi is
    // still there and picks up the new centre by itself.
    Harricane& hurricane = static_cast<Harricane&>(make(Kind::Hurricane, {0, 0, -50}));
    step(30);
    EXPECT_LT(distance(taxi, {0, 0, -50}), Vector3::distance(resting, {0, 0, -50})) << "a new hurricane moves it again";
    (void)hurricane;
}

// A prop ends at mass 100 even if it had a body of mass 3. An object named exactly "Box_Collider"
// gains a body of mass 1 when it has none and keeps its 5 when it has one. "Box_Collider 2" and
// "Fence" get no body, so the name must match in full.
TEST_F(HazardTest, ABlastGivesPropsMassAHundredAndBoxCollidersTheDefaultMass) {
    struct Case {
        const char* name;
        const char* tag;
        float bodyMass;  // 0: no rigid body before the blast
        float expected;  // 0: no rigid body after it
    } cases[] = {
        {"Crate", "Props", 0, 100},         {"Crate", "Props", 3, 100}, {"Box_Collider", "Untagged", 0, 1},
        {"Box_Collider", "Untagged", 5, 5}, {"Box_Collider 2", "Untagged", 0, 0},
        {"Fence", "Untagged", 0, 0},
    };
    // One blast serves the whole table, so its contact counter runs on to 6, including the two
    // objects that gain no body.
    hazard<BlastParticles>("Blast");
    step();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.tag + " " + std::to_string(c.bodyMass));
        GameObject& o = box(c.name, kAway, {1, 1, 1});
        o.setTag(c.tag);
        if (c.bodyMass > 0) {
            auto& body = o.addComponent<engine::Rigidbody>();
            body.setMass(c.bodyMass);
            // Keeps the object from falling before moveTo places it in the blast.
            body.setUseGravity(false);
        }
        step();
        moveTo(o, {0, 0, 0});
        auto* body = o.getComponent<engine::Rigidbody>();
        if (c.expected == 0) {
            EXPECT_EQ(body, nullptr);
        } else {
            ASSERT_NE(body, nullptr);
            EXPECT_EQ(body->mass(), c.expected);
        }
        // Removes the object so that the next case finds the volume empty and makes exactly one
        // new contact.
        o.destroy();
        step();
    }
    EXPECT_EQ(log.count("coooool 6"), 1) << "every contact counts";
}

TEST_F(HazardTest, OnlyEachBlastsFirstContactSendsTheCrowdWalkingFast) {
    hazard<BlastParticles>("Blast");
    GameObject& a = prop("A");
    GameObject& b = prop("B");
    step();
    // One walker stands for the crowd. Its animator is disabled, so a fired trigger stays set
    // until the test resets it.
    engine::Animator* walker = manager->fastwalk[0].get();

    moveTo(a, {0, 0, 0});
    EXPECT_EQ(log.count("coooool 1"), 1);
    EXPECT_TRUE(walker->isTriggerSet("isheat7"));
    // Cleared by hand, so that the trigger could be set again only by a new firing.
    walker->ResetTrigger("isheat7");

    advance(10);
    moveTo(b, {0, 0, 0});
    EXPECT_EQ(log.count("coooool 2"), 1);
    EXPECT_FALSE(walker->isTriggerSet("isheat7")) << "the second contact does not restart the fast walk";
    // 10 + 10.1 = 20.1 s since the first contact, just past the 20 s walk back. Had the second
    // contact restarted the timer, the walk back would still be about 10 s away.
    advance(10.1);
    EXPECT_TRUE(walker->isTriggerSet("isheat3"));
    EXPECT_FALSE(manager->isInvoking("walkNormal")) << "one walk back, 20 s after the first contact";

    walker->ResetTrigger("isheat3");
    hazard<BlastParticles>("Second blast", {50, 0, 0});
    GameObject& c = prop("C");
    step();
    moveTo(c, {50, 0, 0});
    // The counter belongs to the blast and not to the class, so the second blast writes "coooool
    // 1" once more, making two such lines in the log.
    EXPECT_EQ(log.count("coooool 1"), 2) << "a new blast counts from 1";
    EXPECT_TRUE(walker->isTriggerSet("isheat7"));
}

TEST_F(HazardTest, TheIcePiecesAreReleasedOneSecondAfterTheEffectStartsAndThenFreezeWhatTheyTouch) {
    auto& effect = GameObject::create("SnowStorm").addComponent<EffectController>();
    std::vector<GameObject*> pieces;
    for (int i = 0; i < 3; ++i) {
        // The pieces stand at x = 50, 60 and 70, and the crate waits at 60 inside the middle one,
        // so it can be painted without being moved.
        GameObject& piece = box("Piece " + std::to_string(i), {50.0f + 10 * i, 0, 0}, {2, 2, 2}, true);
        piece.addComponent<IceBergs>();
        // Both the collider and the object are off beforehand, so the release has to switch on
        // each of them as well as add a rigid body.
        piece.getComponent<engine::BoxCollider>()->setEnabled(false);
        piece.setActive(false);
        effect.icebergs.emplace_back(&piece);
        pieces.push_back(&piece);
    }
    GameObject& crate = prop("Crate", {60, 0, 0});
    step();
    advance(0.95);
    for (GameObject* piece : pieces) {
        EXPECT_FALSE(piece->activeSelf());
        EXPECT_EQ(piece->getComponent<engine::Rigidbody>(), nullptr);
    }
    // 0.95 + 0.1 = 1.05 s, so the release at 1 s falls between the two sets of checks. The short
    // rest is enough for the released piece to touch the crate.
    advance(0.1);
    for (GameObject* piece : pieces) {
        EXPECT_TRUE(piece->activeSelf());
        EXPECT_TRUE(piece->getComponent<engine::BoxCollider>()->enabled());
        EXPECT_NE(piece->getComponent<engine::Rigidbody>(), nullptr);
    }
    // Only contact with a released piece can have painted the crate, as no hazard was live before.
    EXPECT_EQ(meshOf(crate), ice.get());
}

}  // namespace

namespace {

// Creates each class by its text name, as content does, and checks that its listed fields appear
// in the dump under "Class.field". A renamed class or field would break existing content without a
// compile error, and this test turns that into a failure.
TEST_F(HazardTest, ContentNamesEveryHazardClassAndItsFields) {
    auto& registry = engine::PropertyRegistry::global();
    M_GameManager::linkSceneClasses();
    struct Case {
        const char* cls;
        std::vector<const char*> fields;
        // Checked both ways: the lookup of the static mee must succeed for the classes marked true
        // and be refused for the others.
        bool hasMee;
    } cases[] = {
        {"FireStorm", {}, true},
        {"IceBergs", {}, false},
        {"Spikes", {"Spikes.centerObject"}, true},
        {"Harricane", {"Harricane.centerObject"}, true},
        {"RotateAround", {}, false},
        {"BlastParticles", {"BlastParticles.i"}, false},
        {"EffectController", {"EffectController.icebergs"}, false},
        {"CarController", {"CarController.isRotateScriptAttached", "CarController.carbody"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cls);
        GameObject& o = GameObject::create(std::string("Made ") + c.cls);
        std::string error;
        ASSERT_NE(registry.create(o, c.cls, error), nullptr) << error;
        const auto dumped = registry.dump(o);
        for (const char* field : c.fields)
            EXPECT_TRUE(std::ranges::any_of(dumped, [&](const auto& kv) { return kv.first == field; })) << field;
        engine::Value mee;
        EXPECT_EQ(registry.getStatic(c.cls, "mee", mee, error), c.hasMee) << error;
    }
    step();
    GameObject* made = world().find("Made Spikes", true);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(Spikes::mee->get(), made->getComponent<Spikes>()) << "a hazard made by name publishes itself";
    EXPECT_EQ(FireStorm::mee->get(), world().find("Made FireStorm", true)->getComponent<FireStorm>());
}

// Each object lacks a part the hazards reach for: enemy components, a car root, its controller,
// its body renderer or a mesh. It passes through fire and then spikes, which take the painting and
// the whirling path.
TEST_F(HazardTest, BrokenContentTouchingAHazardIsAnErrorLineNeverACrash) {
    struct Case {
        const char* name;
        std::function<GameObject&()> make;
    } cases[] = {
        {"a bare EnemyAI", [this]() -> GameObject& { return box("EnemyAI bare", kAway, {1, 1, 1}); }},
        {"a Car collider at the root",
         [this]() -> GameObject& {
             GameObject& o = box("Loose car part", kAway, {1, 1, 1});
             o.setTag("Car");
             return o;
         }},
        {"a car root without its controller",
         [this]() -> GameObject& {
             // The tagged collider hangs below the returned root, so moveTo carries the part into
             // the hazard while the root has no controller to be found.
             GameObject& root = GameObject::create("Wreck");
             root.transform().setPosition(kAway);
             GameObject& part = box("Part", kAway, {1, 1, 1});
             part.transform().setParent(&root.transform());
             part.setTag("Car");
             return root;
         }},
        {"a car without a body",
         [this]() -> GameObject& {
             GameObject& c = car("Bodyless");
             controllerOf(c).carbody = nullptr;
             return c;
         }},
        {"a prop without a mesh",
         [this]() -> GameObject& {
             GameObject& o = box("Bare prop", kAway, {1, 1, 1});
             o.setTag("Props");
             return o;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        hazard<FireStorm>("Fire", {0, 0, 0});
        hazard<Spikes>("Spikes", {20, 0, 0});
        GameObject& o = c.make();
        step();
        moveTo(o, {0, 0, 0});
        moveTo(o, {20, 0, 0});
        step(3);
        // Asks for one error line over both contacts together, not one from each hazard, since a
        // given lack need not matter to both.
        EXPECT_GE(std::ranges::count_if(log.lines(), [](const auto& l) { return l.level == engine::LogLevel::Error; }), 1);
        fresh();
    }

    // A blast without a mission manager.
    manager->gameObject().destroy();
    // Lets the manager's destruction finish before the blast is made.
    step();
    hazard<BlastParticles>("Blast");
    GameObject& crate = prop("Crate");
    step();
    moveTo(crate, {0, 0, 0});
    EXPECT_EQ(log.count("coooool 1"), 1);
    EXPECT_EQ(log.count("no mission manager"), 1);
    // The missing manager costs only the crowd's reaction; the contact is still counted and the
    // prop still gets its mass.
    EXPECT_EQ(crate.getComponent<engine::Rigidbody>()->mass(), 100);
}

}  // namespace

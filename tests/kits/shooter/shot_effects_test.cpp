// Gunfire a player can read, on the real hero and soldier templates: the gun
// in hand is the one shown, each shot flashes at the muzzle, streaks to where
// it stopped and lands as sparks, red on the hero or green on a soldier; the
// soldiers shoot the same way and the hero learns where they stand; the
// display's crosshair, hit marker, damage flash and marker answer; the hero
// falls when he dies.

#include "kits/shooter/shot_effects.h"

#include "engine/anim/animator.h"
#include "engine/render/camera.h"
#include "engine/render/particle_emitter.h"
#include "engine/core/asset_table.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/icon.h"
#include "engine/ui/rect_transform.h"
#include "kits/input/axes.h"
#include "kits/shooter/combat_feedback.h"
#include "kits/shooter/hero_motor.h"
#include "kits/shooter/weapon.h"
#include "kits/shooter/weapon_holder.h"
#include "tests/kits/shooter/shooter_fixture.h"

namespace shooter_testing {
namespace {

using kits::shooter::ShotEffects;

int count(engine::World& w, const char* name) {
    int n = 0;
    for (const auto& o : w.objects()) n += o->name() == name && !o->destroyRequested();
    return n;
}

class ShotEffectsTest : public ShooterTest {
protected:
    ShotEffectsTest() { floor(); }
};

TEST_F(ShotEffectsTest, OnlyTheGunInHandIsShownAndTheSwitchShowsTheOther) {
    auto& h = hero();
    step();
    auto& holder = guns(h);
    engine::GameObject* pistol = holder.weapons[0]->model.get();
    engine::GameObject* rifle = holder.weapons[1]->model.get();
    ASSERT_NE(pistol, nullptr);
    ASSERT_NE(rifle, nullptr);
    EXPECT_EQ(holder.selected, 1);
    EXPECT_FALSE(pistol->activeInHierarchy());
    EXPECT_TRUE(rifle->activeInHierarchy());
    EXPECT_TRUE(rifle->transform().isChildOf(*h.transform().find("Hips/Spine/Chest/RightUpperArm/RightLowerArm/RightHand")));
    holder.selectWeapon(0);
    EXPECT_TRUE(pistol->activeInHierarchy());
    EXPECT_FALSE(rifle->activeInHierarchy());
    // The shot shows at the muzzle of the gun in hand, not at the chest.
    engine::Vector3 muzzle = holder.muzzleInHand();
    EXPECT_EQ(muzzle, pistol->transform().find("Muzzle")->position());
    EXPECT_GT(engine::Vector3::distance(muzzle, holder.muzzle()), 0.1f);
}

TEST_F(ShotEffectsTest, AShotFlashesStreaksAndLandsAndEveryPieceEndsItself) {
    auto& h = hero();
    auto& target = wall({0, 0, 12}, {6, 4, 1});
    (void)target;
    step();
    auto& holder = guns(h);
    holder.aimPoint = {0, 1.4f, 12};
    auto shot = holder.fire();
    ASSERT_TRUE(shot.hit);
    EXPECT_EQ(h.getComponent<ShotEffects>()->shown(), 1);
    EXPECT_EQ(count(world(), "MuzzleFlash"), 1);
    EXPECT_EQ(count(world(), "Tracer"), 1);
    EXPECT_EQ(count(world(), "Impact"), 1) << "a wall gets sparks and a mark";
    EXPECT_EQ(count(world(), "HitGreen") + count(world(), "HitRed"), 0);
    step(6);  // 0.1 s
    EXPECT_EQ(count(world(), "MuzzleFlash"), 0) << "the flash is a moment";
    run(0.5);
    EXPECT_EQ(count(world(), "Tracer"), 0) << "the tracer has arrived";
    EXPECT_EQ(count(world(), "Impact"), 1) << "the mark stays a while";
    run(7);
    EXPECT_EQ(count(world(), "Impact"), 0);
}

// Live particles of the emitters on the children of the live objects named `name`.
std::size_t particlesOf(engine::World& w, const char* name) {
    std::size_t n = 0;
    for (const auto& o : w.objects())
        if (o->name() == name && !o->destroyRequested())
            for (engine::Transform* child : o->transform().children())
                if (auto* e = child->gameObject().getComponent<engine::ParticleEmitter>()) n += e->particleCount();
    return n;
}

TEST_F(ShotEffectsTest, TheFlashTheSparksAndTheDropsAreParticleBurstsThatFlyAndFade) {
    auto& h = hero();
    wall({0, 0, 12}, {6, 4, 1});
    auto& e = enemy({3, 0, 8});
    step();
    auto& holder = guns(h);
    holder.aimPoint = {0, 1.4f, 12};
    ASSERT_TRUE(holder.fire().hit);
    step();
    EXPECT_GT(particlesOf(world(), "MuzzleFlash"), 0u) << "the flash is a burst of flame at the muzzle";
    const std::size_t sparks = particlesOf(world(), "Impact");
    EXPECT_GE(sparks, 10u) << "sparks and a puff where the wall was hit";
    // The sparks fly out of the wall, toward the shooter, and fall.
    engine::GameObject* impact = world().find("Impact");
    ASSERT_NE(impact, nullptr);
    auto* emitter = impact->transform().find("Sparks")->gameObject().getComponent<engine::ParticleEmitter>();
    ASSERT_NE(emitter, nullptr);
    run(0.15);
    float lowest = 1e9f, nearest = 1e9f;
    for (const auto& p : emitter->particles()) lowest = std::min(lowest, p.position.y), nearest = std::min(nearest, p.position.z);
    EXPECT_LT(nearest, 11.4f) << "out of the wall's face at z = 11.5";
    EXPECT_LT(lowest, 1.35f) << "falling";
    run(1);
    EXPECT_EQ(particlesOf(world(), "Impact"), 0u) << "the sparks and the puff are gone";
    EXPECT_EQ(count(world(), "Impact"), 1) << "the mark stays";
    // A soldier hit bleeds green drops.
    holder.aimPoint = {3, 1.2f, 8};
    ASSERT_TRUE(holder.fire().damaged);
    step();
    EXPECT_GT(particlesOf(world(), "HitGreen"), 0u);
    run(1);
    EXPECT_EQ(particlesOf(world(), "HitGreen"), 0u);
    (void)e;
}

TEST_F(ShotEffectsTest, ShotsLandGreenOnSoldiersAndSoldiersShotsLandRedOnTheHero) {
    auto& h = hero();
    auto& e = enemy({0, 0, 8});
    step();
    auto& holder = guns(h);
    holder.aimPoint = {0, 1.2f, 8};
    ASSERT_TRUE(holder.fire().damaged);
    EXPECT_EQ(count(world(), "HitGreen"), 1);
    EXPECT_EQ(count(world(), "Impact"), 0);
    // The soldier notices the hero and shoots back; every shot shows, hit or miss.
    auto& soldier = ai(e);
    soldier.hitChance = 1;
    soldier.attackRate = 4;
    double before = health(h).lastDamageTime();
    run(1.2);
    EXPECT_GE(e.getComponent<ShotEffects>()->shown(), 2);
    EXPECT_GE(count(world(), "HitRed"), 1);
    EXPECT_GT(health(h).lastDamageTime(), before);
    EXPECT_LT(engine::Vector3::distance(health(h).lastDamageFrom(), e.transform().position()), 0.01f)
        << "the hero knows where the shot came from";
    soldier.hitChance = 0;
    int hits = count(world(), "HitRed");
    run(1);
    EXPECT_EQ(count(world(), "HitRed"), hits) << "misses fly past him";
}

TEST_F(ShotEffectsTest, TheHeroFallsWhenHeDiesAndStandsWhenBroughtBack) {
    auto& h = hero();
    step();
    auto* animator = h.getComponentInChildren<engine::Animator>();
    health(h).takeDamage(1000);
    run(1.5);
    EXPECT_TRUE(animator->GetBool("isDead"));
    EXPECT_EQ(animator->currentStateName(), "Dead");
    EXPECT_LT(h.transform().find("Hips")->position().y, 0.6f) << "lying on the ground";
    h.getComponent<kits::shooter::HeroMotor>()->reinitialise();
    run(1);
    EXPECT_FALSE(animator->GetBool("isDead"));
    EXPECT_GT(h.transform().find("Hips")->position().y, 0.8f);
}

// The aiming overlay's pieces, as the scene lays them out (a bar on each side, a
// marker, a flash and a warning), on a hero in a small world.
class CombatFeedbackTest : public ShooterTest {
protected:
    CombatFeedbackTest() {
        floor();
        auto& camera = engine::GameObject::create("Main Camera");
        camera.addComponent<engine::Camera>();
        camera.transform().setPosition({0, 2, -5});
        auto& overlay = engine::createUIObject("Aim");
        feedback = &overlay.addComponent<kits::shooter::CombatFeedback>();
        auto& cross = engine::createUIObject("Crosshair", &overlay.transform());
        for (const char* side : {"Top", "Bottom", "Left", "Right"}) engine::createUIObject(side, &cross.transform());
        auto& marker = engine::createUIObject("HitMarker", &overlay.transform());
        auto& flash = engine::createUIObject("Flash", &overlay.transform());
        auto& direction = engine::createUIObject("Direction", &overlay.transform());
        arrow = &direction.addComponent<engine::Icon>();
        arrow->shape = engine::Icon::Shape::Arrow;
        auto& low = engine::createUIObject("Low", &overlay.transform());
        hitMarker = &marker;
        flashObject = &flash;
        directionObject = &direction;
        lowObject = &low;
        feedback->crosshair = &cross;
        feedback->hitMarker = &marker;
        feedback->damageFlash = &flash.addComponent<engine::CanvasGroup>();
        feedback->damageMarker = &direction;
        feedback->lowHealth = &low.addComponent<engine::CanvasGroup>();
    }
    engine::Vector2 at(const char* path) {
        return static_cast<engine::RectTransform&>(world().find(path)->transform()).anchoredPosition();
    }
    kits::shooter::CombatFeedback* feedback = nullptr;
    engine::Icon* arrow = nullptr;
    // Kept here: a hidden object is not found by path.
    engine::GameObject *hitMarker = nullptr, *flashObject = nullptr, *directionObject = nullptr, *lowObject = nullptr;
};

TEST_F(CombatFeedbackTest, TheCrosshairOpensWhenFiringAndMovingAndClosesAtRest) {
    auto& h = hero();
    run(0.5);
    float rest = feedback->spread();
    EXPECT_FLOAT_EQ(rest, feedback->restSpread);
    EXPECT_FLOAT_EQ(at("Aim/Crosshair/Right").x, rest);
    EXPECT_FLOAT_EQ(at("Aim/Crosshair/Top").y, rest);
    guns(h).aimPoint = {0, 1.4f, 20};
    guns(h).fire();
    step();
    EXPECT_GT(feedback->spread(), rest + 10) << "a shot kicks it open";
    run(1);
    EXPECT_NEAR(feedback->spread(), rest, 0.5f) << "and it settles";
    h.transform().setPosition({0, 0, 0});
    for (int i = 0; i < 20; ++i) {
        h.transform().setPosition(h.transform().position() + engine::Vector3{0, 0, 0.07f});
        step();
    }
    EXPECT_GT(feedback->spread(), rest + 8) << "walking opens it";
}

TEST_F(CombatFeedbackTest, AHitShowsTheMarkerAndDamageFlashesAndPointsAtTheShooter) {
    auto& h = hero();
    auto& e = enemy({0, 0, 8});
    step();
    engine::GameObject* marker = hitMarker;
    EXPECT_FALSE(marker->activeSelf());
    guns(h).aimPoint = {0, 1.2f, 8};
    ASSERT_TRUE(guns(h).fire().damaged);
    step();
    EXPECT_TRUE(marker->activeSelf()) << "the hit marker answers a hit";
    run(0.3);
    EXPECT_FALSE(marker->activeSelf());

    ai(e).setEnabled(false);
    health(h).takeDamage(10, {-20, 0, 0});  // from the hero's left
    step();
    EXPECT_TRUE(flashObject->activeSelf());
    EXPECT_GT(feedback->damageFlash->alpha, 0.5f);
    EXPECT_TRUE(directionObject->activeSelf());
    engine::Vector2 where = static_cast<engine::RectTransform&>(directionObject->transform()).anchoredPosition();
    EXPECT_LT(where.x, -feedback->markerRadius * 0.9f) << "the marker sits toward the shooter, on the left";
    EXPECT_NEAR(arrow->angle, -90, 1) << "and points left";
    run(2);
    EXPECT_FALSE(flashObject->activeSelf());
    EXPECT_FALSE(directionObject->activeSelf());

    EXPECT_FALSE(lowObject->activeSelf());
    health(h).takeDamage(70);
    step();
    EXPECT_TRUE(lowObject->activeSelf()) << "below 30 % the warning shows";
    health(h).takeDamage(100);
    step();
    EXPECT_FALSE(lowObject->activeSelf()) << "not for a dead hero";
}

TEST_F(CombatFeedbackTest, TheDamageMarkerPointsAtTheShooterWhereverHeStands) {
    // The camera looks along +z from behind the hero: ahead is up on the screen, +x is right.
    auto& h = hero();
    step();
    struct Case {
        const char* where;
        engine::Vector3 from;
        engine::Vector2 onRing;  // unit direction on the screen (y up)
        float angle;             // degrees clockwise from up
    };
    const Case cases[] = {
        {"ahead", {0, 0, 30}, {0, 1}, 0},
        {"right", {25, 0, 0}, {1, 0}, 90},
        {"behind", {0, 0, -30}, {0, -1}, 180},
        {"ahead left", {-20, 0, 20}, {-0.7071f, 0.7071f}, -45},
    };
    for (const Case& c : cases) {
        health(h).takeDamage(1, c.from);
        step();
        ASSERT_TRUE(directionObject->activeSelf()) << c.where;
        engine::Vector2 at = static_cast<engine::RectTransform&>(directionObject->transform()).anchoredPosition();
        EXPECT_NEAR(at.x, c.onRing.x * feedback->markerRadius, 2) << c.where;
        EXPECT_NEAR(at.y, c.onRing.y * feedback->markerRadius, 2) << c.where;
        // Behind is +180 or -180: the same arrow.
        EXPECT_NEAR(std::remainder(arrow->angle - c.angle, 360.0f), 0, 1) << c.where;
    }
}

}  // namespace
}  // namespace shooter_testing

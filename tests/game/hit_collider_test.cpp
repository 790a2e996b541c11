// Hit effects at the hitting object's position, and their removal after 10 s.

#include <gtest/gtest.h>

#include "engine/physics/collision.h"
#include "game/green_blood_destroy.h"
#include "game/hit_collider.h"
#include "tests/game/mission_fixture.h"
#include "tests/support/engine_test.h"

namespace {

class HitColliderTest : public testing_support::EngineTest {
protected:
    HitColliderTest() {
        engine::GameObject& bullet = world().createObject("Bullet");
        // Differs from the contact point {9, 9, 9} in hit(), so a test can tell which of the two
        // the effect is placed at.
        bullet.transform().setPosition({2, 1, 3});
        hitter = &bullet.addComponent<HitCollider>();
        hitter->hitParticlesgreen = mission_test::makeTemplate("HitGreen", {"GreenBloodDestroy"});
        hitter->hitParticleRed = mission_test::makeTemplate("HitRed", {"GreenBloodDestroy"});
    }
    int live(const std::string& name) {
        int n = 0;
        for (const auto& o : world().objects()) n += o->name() == name && !o->destroyRequested();
        return n;
    }
    // Calls OnCollisionEnter directly with a collision made by hand, so no physics step is needed.
    void hit(const char* tag) {
        engine::GameObject& other = world().createObject(std::string("Other ") + tag);
        other.setTag(tag);
        engine::Collision collision;
        collision.gameObject = &other;
        collision.point = {9, 9, 9};
        hitter->OnCollisionEnter(collision);
    }
    HitCollider* hitter;
};

TEST_F(HitColliderTest, CarsGetGreenEnemiesRedAnythingElseNothing) {
    struct Case {
        const char* tag;
        int green, red;
    } cases[] = {{"Car", 1, 0}, {"Enemy", 0, 1}, {"Props", 0, 0}, {"Untagged", 0, 0}, {"car", 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        // Earlier cases leave their effects standing, as no time passes between them, so each case
        // is judged by the difference. The last case, "car", shows that the tag's capitals matter.
        int green = live("HitGreen"), red = live("HitRed");
        hit(c.tag);
        EXPECT_EQ(live("HitGreen") - green, c.green);
        EXPECT_EQ(live("HitRed") - red, c.red);
    }
}

TEST_F(HitColliderTest, TheEffectStandsWhereTheHitterIsWithTheTemplatesRotation) {
    hit("Enemy");
    engine::GameObject* effect = world().find("HitRed");
    ASSERT_NE(effect, nullptr);
    engine::Vector3 p = effect->transform().position();
    EXPECT_FLOAT_EQ(p.x, 2);
    EXPECT_FLOAT_EQ(p.y, 1);
    EXPECT_FLOAT_EQ(p.z, 3);
    // The y component is enough to show the template's quarter turn: sin 45°, about 0.707, against
    // 0 for an unturned object.
    EXPECT_NEAR(effect->transform().rotation().y, engine::Quaternion::euler({0, 90, 0}).y, 1e-5);
    EXPECT_EQ(effect->transform().parent(), nullptr);
}

TEST_F(HitColliderTest, EffectsCarryingGreenBloodDestroyAreGoneTenSecondsLater) {
    step();
    // Green is made at 0 s and red at 5 s. At 9.95 s green still stands, at 10.05 s it is gone
    // while red is 5.05 s old, and at 15.05 s red is gone too.
    hit("Car");
    advance(5);
    hit("Enemy");
    advance(4.95);
    EXPECT_EQ(live("HitGreen"), 1);
    advance(0.1);
    EXPECT_EQ(live("HitGreen"), 0);
    EXPECT_EQ(live("HitRed"), 1);
    advance(5);
    EXPECT_EQ(live("HitRed"), 0);
}

TEST_F(HitColliderTest, AMissingTemplateIsAnErrorLine) {
    hitter->hitParticlesgreen = nullptr;
    hit("Car");
    EXPECT_TRUE(log.has(engine::LogLevel::Error, "HitCollider on Bullet: no hit effect template"));
}

}  // namespace

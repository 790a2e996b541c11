// Drawn bodies follow their bones: the real game, a real mission, a soldier
// killed in front of the hero. Three seconds later the soldier's drawn body
// lies on the street where the camera projects its fallen head bone, and
// nothing of it is drawn at standing height.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/render/camera_view.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "kits/shooter/health.h"
#include "tests/present/mission_shots.h"

namespace {

using picture_support::Picture;

class FallenBodyTest : public picture_support::MissionShotsTest {};

// Pixels that differ between two pictures of one frame, near a point.
int differing(const Picture& a, const Picture& b, engine::Vector2 at, int radius) {
    return picture_support::countNear(a, b, at, radius, [](engine::Color32 p, engine::Color32 q) {
        return std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 24;
    });
}

TEST_F(FallenBodyTest, ThreeSecondsAfterAKillTheDrawnHeadLiesWhereTheFallenHeadBoneIs) {
    play("wait 1\ntap Canvas/DailyMissionsPopup/Panel/CloseButton\ntap Canvas/MenuPage/Levels/Strip 0/Play\nwait 2.5\n");
    engine::GameObject* hero = world().find("FullPlayer");
    engine::GameObject* enemy = world().find("Enemies/EnemyAI 0");
    ASSERT_NE(hero, nullptr);
    ASSERT_NE(enemy, nullptr);
    // The soldier steps into the street 9 m ahead of the hero, in the camera's view.
    engine::Vector3 ahead = hero->transform().position() + hero->transform().forward() * 9.0f;
    enemy->transform().setPosition({ahead.x + 1.0f, 0, ahead.z});
    play("frames 2\n");
    engine::Transform* head = enemy->transform().find("Hips/Spine/Chest/Head");
    auto* body = enemy->transform().find("Body")->gameObject().getComponent<engine::SkinnedMeshRenderer>();
    ASSERT_NE(head, nullptr);
    ASSERT_NE(body, nullptr);
    engine::Camera* camera = engine::mainCamera(world());
    ASSERT_NE(camera, nullptr);
    auto standingHead = engine::worldToScreen(*camera, head->position());
    ASSERT_TRUE(standingHead);

    enemy->getComponent<kits::shooter::Health>()->takeDamage(1000);
    play("wait 3\n");
    ASSERT_LT(head->position().y, 0.6f) << "the head bone lies on the ground";
    auto fallenHead = engine::worldToScreen(*camera, head->position());
    ASSERT_TRUE(fallenHead);
    ASSERT_GT(fallenHead->y, standingHead->y + 20) << "lower on the screen than a standing head";

    // What the soldier's body adds to the picture: the frame with it and without it.
    Picture with = shot("with.png");
    body->setEnabled(false);
    Picture without = shot("without.png");
    body->setEnabled(true);
    EXPECT_GT(differing(with, without, *fallenHead, 14), 20) << "the drawn head is at the fallen head bone";
    EXPECT_EQ(differing(with, without, *standingHead, 8), 0) << "nothing is drawn where a standing head would be";
}

}  // namespace

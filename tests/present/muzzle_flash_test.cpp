// A shot reads on screen: the real game, a real mission, the hero firing each
// of his guns from where the camera follows him. The frame after the shot, the
// flash's glow covers a patch at the muzzle a player cannot miss, and the
// tracer draws a streak of its own.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/render/camera_view.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_emitter.h"
#include "kits/shooter/weapon_holder.h"
#include "tests/present/mission_shots.h"

namespace {

using picture_support::Picture;

class MuzzleFlashTest : public picture_support::MissionShotsTest {
protected:
    // The live effect named `name` nearest to `at` (soldiers may be firing too).
    engine::GameObject* nearest(const char* name, engine::Vector3 at) {
        engine::GameObject* best = nullptr;
        float closest = 1e9f;
        for (const auto& o : world().objects())
            if (o->name() == name && !o->destroyRequested())
                if (float d = engine::Vector3::distance(o->transform().position(), at); d < closest)
                    closest = d, best = o.get();
        return best;
    }
};

// Pixels brighter in `a` than in `b` (the light a glow adds), within `radius` of a point.
int brighter(const Picture& a, const Picture& b, engine::Vector2 at, int radius) {
    return picture_support::countNear(a, b, at, radius, [](engine::Color32 p, engine::Color32 q) {
        return (p.r - q.r) + (p.g - q.g) + (p.b - q.b) > 60;
    });
}

void showEmitters(engine::GameObject& root, bool on) {
    if (auto* e = root.getComponent<engine::ParticleEmitter>()) e->setEnabled(on);
    for (engine::Transform* child : root.transform().children()) showEmitters(child->gameObject(), on);
}

TEST_F(MuzzleFlashTest, EachGunsShotFlashesAPatchAtTheMuzzleAndDrawsATracer) {
    play("wait 1\ntap Canvas/DailyMissionsPopup/Panel/CloseButton\ntap Canvas/MenuPage/Levels/Strip 0/Play\nwait 2.5\n");
    engine::GameObject* hero = world().find("FullPlayer");
    ASSERT_NE(hero, nullptr);
    auto* holder = hero->getComponent<kits::shooter::WeaponHolder>();
    ASSERT_NE(holder, nullptr);
    engine::Camera* camera = engine::mainCamera(world());
    ASSERT_NE(camera, nullptr);
    struct Case {
        const char* gun;
        int weapon;
        int pixels;  // at least this many brightened at the muzzle (a few orange dots brighten about 400)
    };
    const Case cases[] = {{"pistol", 0, 600}, {"rifle", 1, 1200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gun);
        holder->selectWeapon(c.weapon);
        play("wait 0.5\n");
        holder->aimPoint = hero->transform().position() + hero->transform().forward() * 30.0f + engine::Vector3{0, 1.4f, 0};
        holder->fire();
        play("frames 1\n");
        engine::GameObject* flash = nearest("MuzzleFlash", holder->muzzleInHand());
        ASSERT_NE(flash, nullptr);
        auto muzzle = engine::worldToScreen(*camera, flash->transform().position());
        ASSERT_TRUE(muzzle);

        // The frame as drawn, and without the flash.
        Picture with = shot(std::string(c.gun) + "_with.png");
        showEmitters(*flash, false);
        Picture without = shot(std::string(c.gun) + "_without.png");
        EXPECT_GE(brighter(with, without, *muzzle, 48), c.pixels) << "the flash reads at the muzzle";

        // Another shot, its tracer a few frames on, well clear of the hand.
        play("wait 0.5\n");
        holder->fire();
        play("frames 4\n");
        engine::GameObject* tracer = nearest("Tracer", holder->muzzleInHand());
        ASSERT_NE(tracer, nullptr);
        auto mid = engine::worldToScreen(*camera, tracer->transform().position());
        ASSERT_TRUE(mid);
        Picture flying = shot(std::string(c.gun) + "_flying.png");
        showEmitters(*tracer, false);
        tracer->getComponent<engine::MeshRenderer>()->setEnabled(false);
        Picture gone = shot(std::string(c.gun) + "_gone.png");
        EXPECT_GE(brighter(flying, gone, *mid, 60), 90) << "the tracer is a streak, not a hair";
    }
}

}  // namespace

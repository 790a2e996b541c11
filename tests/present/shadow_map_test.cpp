// The sun's shadow map, judged by pixel statistics: on high the ground in a
// building's or a car's sun shadow is darker than the same ground lit, the
// ground beside it is untouched, and the lower levels draw no such pass.

#include "present/shadow_map.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/render/blob_shadow.h"
#include "engine/render/camera.h"
#include "engine/render/camera_view.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/primitive_meshes.h"
#include "engine/render/render_quality.h"
#include "tests/present/picture.h"

namespace {

using engine::Color32;
using engine::GameObject;
using engine::Quality;
using engine::Vector3;
using picture_support::Picture;

class SunShadowMapTest : public picture_support::PictureTest {
protected:
    engine::Camera& camera(Vector3 at, Vector3 lookAt) {
        auto& object = GameObject::create("Main Camera");
        object.transform().setPosition(at);
        object.transform().setRotation(engine::Quaternion::lookRotation(lookAt - at));
        return object.addComponent<engine::Camera>();
    }
    GameObject& box(const char* name, Vector3 at, Vector3 size, engine::Color colour) {
        auto& o = GameObject::create(name);
        o.transform().setPosition(at);
        o.addComponent<engine::MeshFilter>(engine::primitives::box(size));
        o.addComponent<engine::MeshRenderer>().setSharedMaterial(std::make_shared<const engine::Material>(name, colour));
        return o;
    }
    void sun(Vector3 towardSun) {
        auto& o = GameObject::create("Sun");
        o.transform().setRotation(engine::Quaternion::lookRotation(-towardSun));
        o.addComponent<engine::Light>();
    }
    /// Mean luminance of the patch `reach` pixels either way around where `point` lands on the screen.
    double groundAt(const Picture& p, const engine::Camera& cam, Vector3 point, int reach = 4) {
        auto at = engine::worldToScreen(cam, point);
        EXPECT_TRUE(at.has_value());
        if (!at) return 0;
        const int cx = static_cast<int>(at->x), cy = static_cast<int>(at->y);
        double sum = 0;
        int n = 0;
        for (int y = cy - reach; y <= cy + reach; ++y)
            for (int x = cx - reach; x <= cx + reach; ++x) {
                if (x < 0 || y < 0 || x >= p.width || y >= p.height) continue;
                Color32 c = p.at(x, y);
                sum += 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b;
                ++n;
            }
        return n ? sum / n : 0;
    }
};

TEST_F(SunShadowMapTest, OnHighTheGroundInACastersSunShadowIsDarkerAndBesideItUntouched) {
    struct Case {
        const char* caster;
        Vector3 at, size;
        Vector3 towardSun;
        Vector3 shaded;  // ground the caster hides from the sun
        Vector3 beside;  // ground the sun still reaches
    } cases[] = {
        // A ten-metre block, the sun 45 degrees up on its left: its shadow runs ten metres to the right.
        {"Building", {-4, 5, 0}, {2, 10, 2}, {-1, 1, 0}, {2, 0, 0}, {2, 0, -5}},
        // A car with the sun 45 degrees up beyond it: a shadow on the near side.
        {"Car", {0, 0.7f, 0}, {1.8f, 1.4f, 4.2f}, {0, 1, 1}, {0, 0, -2.8f}, {3, 0, -2.8f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caster);
        for (GameObject* root : world().roots()) root->destroy();
        step();
        auto& cam = camera({0, 12, -16}, {0, 0, 0});
        sun(c.towardSun.normalized());
        box("Ground", {0, -0.5f, 0}, {80, 1, 80}, {0.6f, 0.6f, 0.6f, 1});
        for (Quality level : {Quality::High, Quality::Medium, Quality::Low}) {
            SCOPED_TRACE(engine::qualityName(level));
            engine::applyQuality(world(), level);
            Picture open = render();
            auto& caster = box(c.caster, c.at, c.size, {0.7f, 0.3f, 0.2f, 1});
            Picture shaded = render();
            const present::SceneStats stats = lastStats;
            caster.destroy();
            step();
            const double lit = groundAt(open, cam, c.shaded), under = groundAt(shaded, cam, c.shaded);
            if (level == Quality::High) {
                EXPECT_LT(under, lit * 0.8) << "the caster hides the sun from the ground behind it";
                EXPECT_GT(under, lit * 0.2) << "the sky still lights a shadow";
                EXPECT_GT(stats.shadowDrawCalls, 0);
                EXPECT_GE(stats.shadowCasters, 2);
            } else {
                EXPECT_NEAR(under, lit, 1.0) << "no shadow map below high";
                EXPECT_EQ(stats.shadowDrawCalls, 0);
            }
            EXPECT_NEAR(groundAt(shaded, cam, c.beside), groundAt(open, cam, c.beside), 1.5)
                << "the ground in the sun is as bright with the caster as without (no acne, no leak)";
        }
    }
}

TEST_F(SunShadowMapTest, TheShadowsEdgeIsSoftButNarrow) {
    engine::applyQuality(world(), Quality::High);
    // Close over the shadow's side, which runs along x at z = -1.
    auto& cam = camera({2, 3, -4}, {2, 0, -1});
    sun(Vector3{-1, 1, 0}.normalized());
    box("Ground", {0, -0.5f, 0}, {80, 1, 80}, {0.6f, 0.6f, 0.6f, 1});
    box("Building", {-4, 5, 0}, {2, 10, 2}, {0.7f, 0.3f, 0.2f, 1});
    Picture p = render();
    const double lit = groundAt(p, cam, {2, 0, -1.6f}, 0), dark = groundAt(p, cam, {2, 0, -0.4f}, 0);
    ASSERT_LT(dark, lit * 0.8);
    // Across the edge in 5 mm steps: a filtered edge passes through grey over a few
    // centimetres (three texels are 9 cm); an unfiltered one jumps within one.
    int between = 0;
    for (float z = -1.4f; z <= -0.6f; z += 0.005f) {
        const double l = groundAt(p, cam, {2, 0, z}, 0);
        between += l > dark + (lit - dark) * 0.15 && l < lit - (lit - dark) * 0.15;
    }
    EXPECT_GE(between, 5) << "at least 2.5 cm of soft edge";
    EXPECT_LE(between, 60) << "at most 30 cm: still a crisp shadow";
}

TEST_F(SunShadowMapTest, WithTheMapOnlyCharactersKeepTheirBlobShadowsNearby) {
    camera({0, 12, -16}, {0, 0, 0});
    sun(Vector3{-1, 1, 0}.normalized());
    box("Ground", {0, -0.5f, 0}, {80, 1, 80}, {0.6f, 0.6f, 0.6f, 1});
    auto& car = box("Car", {0, 0.7f, 0}, {1.8f, 1.4f, 4.2f}, {0.7f, 0.3f, 0.2f, 1});
    car.addComponent<engine::BlobShadow>();
    auto& walker = GameObject::create("Walker");
    walker.transform().setPosition({3, 0, 0});
    walker.addComponent<engine::Animator>();
    walker.addComponent<engine::BlobShadow>();
    // Beyond the map's side (32 m from its centre, 2 m ahead of the camera's feet), within medium's blob reach.
    auto& farCar = box("Far Car", {0, 0.7f, 40}, {1.8f, 1.4f, 4.2f}, {0.7f, 0.3f, 0.2f, 1});
    farCar.addComponent<engine::BlobShadow>();
    const struct {
        Quality level;
        int blobs;
    } cases[] = {{Quality::High, 2}, {Quality::Medium, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(engine::qualityName(c.level));
        engine::applyQuality(world(), c.level);
        render();
        // High: the near car's shadow comes from the map; the walker and the car beyond the map keep blobs.
        EXPECT_EQ(lastStats.blobShadows, c.blobs);
    }
}

class SunShadowMapView : public testing_support::EngineTest {};

TEST_F(SunShadowMapView, TheBoxFollowsTheCameraInWholeTexelsAndKeepsTheCameraInside) {
    engine::GameObject& cam = engine::GameObject::create("Main Camera");
    const Vector3 towardSun = Vector3{0.4f, 0.8f, 0.45f}.normalized();
    const float texel = 2 * present::SunShadowMap::kHalfExtent / present::SunShadowMap::kSize;
    auto sunSpace = [&](const present::SunView& v, Vector3 p) {
        // Where a world point lands in the map, in texels.
        Vector3 c = v.toMap.multiplyPoint(p);
        return engine::Vector2{c.x * present::SunShadowMap::kSize, c.y * present::SunShadowMap::kSize};
    };
    const Vector3 still{3.1f, 0, 7.7f};
    engine::Vector2 first{};
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        cam.transform().setPosition({10 + i * 0.37f * texel, 2.5f, -4 + i * 0.21f * texel});
        cam.transform().setRotation(engine::Quaternion::euler({10, 30, 0}));
        present::SunView v = present::SunShadowMap::viewFor(towardSun, cam.transform());
        // A still point moves across the map by whole texels only, so its shadow does not crawl.
        engine::Vector2 at = sunSpace(v, still);
        if (i == 0) first = at;
        EXPECT_NEAR(std::remainder(at.x - first.x, 1.0f), 0, 0.02);
        EXPECT_NEAR(std::remainder(at.y - first.y, 1.0f), 0, 0.02);
        // The camera's own ground, and the box's centre ahead of it, are well inside the map.
        Vector3 below = cam.transform().position();
        below.y = 0;
        for (Vector3 p : {below, v.focus}) {
            Vector3 c = v.toMap.multiplyPoint(p);
            EXPECT_GT(c.x, 0.2f);
            EXPECT_LT(c.x, 0.8f);
            EXPECT_GT(c.y, 0.2f);
            EXPECT_LT(c.y, 0.8f);
            EXPECT_GT(c.z, 0.0f);
            EXPECT_LT(c.z, 1.0f);
        }
        // A roof 40 m up is still in front of the sun's near plane.
        EXPECT_GT(v.toMap.multiplyPoint(v.focus + Vector3{0, 40, 0}).z, 0.0f);
    }
}

}  // namespace

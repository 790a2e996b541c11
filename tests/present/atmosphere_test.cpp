// The city's depth in pictures, judged by pixel statistics: the sky is a
// gradient with its sun, blob shadows darken the ground under a character,
// and each power shows in its own hue against the same scene without it.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "content/library.h"
#include "content/world_textures.h"
#include "engine/core/game_object.h"
#include "engine/core/template.h"
#include "engine/render/blob_shadow.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/primitive_meshes.h"
#include "engine/render/render_quality.h"
#include "engine/render/sky.h"
#include "tests/present/picture.h"

namespace {

using engine::Color;
using engine::Color32;
using engine::GameObject;
using engine::Vector3;
using picture_support::Picture;

class AtmosphereTest : public picture_support::PictureTest {
protected:
    engine::Camera& camera(Vector3 at, Vector3 lookAt) {
        auto& object = GameObject::create("Main Camera");
        object.transform().setPosition(at);
        object.transform().setRotation(engine::Quaternion::lookRotation(lookAt - at));
        auto& cam = object.addComponent<engine::Camera>();
        cam.backgroundColor = {0, 0, 0, 1};
        return cam;
    }
    GameObject& box(const char* name, Vector3 at, Vector3 size, Color colour) {
        auto& o = GameObject::create(name);
        o.transform().setPosition(at);
        o.addComponent<engine::MeshFilter>(engine::primitives::box(size));
        o.addComponent<engine::MeshRenderer>().setSharedMaterial(std::make_shared<const engine::Material>(name, colour));
        return o;
    }
    void sun(Vector3 towardSun = {0.3f, 0.8f, 0.5f}) {
        auto& o = GameObject::create("Sun");
        o.transform().setRotation(engine::Quaternion::lookRotation(-towardSun));
        o.addComponent<engine::Light>();
    }
    static double luminance(Color32 p) { return 0.2126 * p.r + 0.7152 * p.g + 0.0722 * p.b; }
    static double meanLuminance(const Picture& p, int x0, int y0, int x1, int y1) {
        double sum = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) sum += luminance(p.at(x, y));
        return sum / ((x1 - x0) * (y1 - y0));
    }
};

TEST_F(AtmosphereTest, TheSkyIsAGradientFromHazeToBlueWithTheSunInIt) {
    camera({0, 2, 0}, {0, 9, 10});  // looking 35 degrees up: sky from 5 to 65 degrees over the horizon
    sun({0, 0.64f, 0.77f});         // the sun ahead, 40 degrees up
    auto& sky = GameObject::create("Sky").addComponent<engine::Sky>();
    Picture p = render();
    const int w = p.width, h = p.height;
    // Rows from the top down get lighter and less blue toward the horizon.
    Color32 top = p.at(w / 8, 2), middle = p.at(w / 8, h / 2), low = p.at(w / 8, h - 3);
    EXPECT_GT(top.b, top.r + 40) << "deep blue overhead";
    EXPECT_LT(luminance(top), luminance(middle));
    EXPECT_LT(luminance(middle), luminance(low) + 1);
    EXPECT_GT(low.r, top.r + 40) << "haze toward the horizon";
    // No two far-apart rows the same: a gradient, not a flat fill.
    int distinct = 0;
    for (int y = 0; y + 20 < h; y += 20) distinct += p.at(w / 8, y) == p.at(w / 8, y + 20) ? 0 : 1;
    EXPECT_GE(distinct, (h / 20) * 3 / 4);
    // The sun: the brightest spot, where the light comes from.
    int brightest = 0, bx = 0, by = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (int l = static_cast<int>(luminance(p.at(x, y))); l > brightest) brightest = l, bx = x, by = y;
    EXPECT_GT(brightest, 240);
    EXPECT_NEAR(bx, w / 2, w / 10) << "straight ahead";
    EXPECT_LT(by, h / 2) << "above the horizon";

    sky.setEnabled(false);
    Picture plain = render();
    EXPECT_EQ(plain.count(picture_support::near({0, 0, 0, 255}, 1)), w * h) << "no sky: the background colour";
}

TEST_F(AtmosphereTest, BlobShadowsDarkenTheGroundUnderACharacter) {
    camera({0, 6, -8}, {0, 0, 0});
    sun();
    box("Ground", {0, -0.5f, 0}, {40, 1, 40}, {0.6f, 0.6f, 0.6f, 1});
    auto& walker = GameObject::create("Walker");
    walker.transform().setPosition({0, 0, 0});
    Picture bare = render();
    auto& shadow = walker.addComponent<engine::BlobShadow>();
    shadow.size = {1.2f, 1.2f};
    Picture shaded = render();
    const int cx = shaded.width / 2, cy = shaded.height / 2;
    const double before = meanLuminance(bare, cx - 8, cy - 4, cx + 8, cy + 4);
    const double under = meanLuminance(shaded, cx - 8, cy - 4, cx + 8, cy + 4);
    EXPECT_LT(under, before * 0.7) << "darker under the character";
    EXPECT_NEAR(meanLuminance(shaded, 0, 0, 40, 40), meanLuminance(bare, 0, 0, 40, 40), 0.5) << "and nowhere else";
    // Soft: the edge is between the middle and the open ground.
    const double edge = meanLuminance(shaded, cx + 30, cy - 2, cx + 34, cy + 2);
    EXPECT_GT(edge, under);
    EXPECT_LE(edge, before + 0.5);
    EXPECT_EQ(lastStats.blobShadows, 1);
    walker.setActive(false);
    render();
    EXPECT_EQ(lastStats.blobShadows, 0);
}

TEST_F(AtmosphereTest, FogGrowsWithEachPixelsDistanceNotAcrossAWholeFace) {
    // A street is one long box: its corners lie deep in the fog, and the road at the hero's feet must not
    // share their haze. The same ground as a short slab shows what the near road should look like.
    auto& cam = camera({0, 2, -4}, {0, 0, 6});
    cam.backgroundColor = {0.9f, 0.45f, 0.7f, 1};  // the fog's colour without a sky
    sun();
    const Color asphalt{0.3f, 0.32f, 0.3f, 1};
    const Vector3 sizes[] = {{8, 0.02f, 12}, {8, 0.02f, 2000}};
    Picture pictures[2];
    for (int i = 0; i < 2; ++i) {
        auto& g = box("Road", {0, 0.01f, 0}, sizes[i], asphalt);
        pictures[i] = render();
        g.destroy();
        step();
    }
    const Picture &slab = pictures[0], &road = pictures[1];
    const int cx = slab.width / 2, low = slab.height * 7 / 8;
    EXPECT_NEAR(meanLuminance(road, cx - 10, low - 4, cx + 10, low + 4), meanLuminance(slab, cx - 10, low - 4, cx + 10, low + 4),
                1.5)
        << "the near road as clear as the slab";
    Color32 near = road.at(cx, low);
    EXPECT_LT(std::abs(near.r - near.g), 12) << "not tinted toward the fog";
}

TEST_F(AtmosphereTest, OnLowAZebraLiesInItsRoadsColourAndAboveItShowsItsBars) {
    // Low draws each picture as one colour: a zebra's average (half white) would be a pale slab
    // across the road, so a marking takes its road's colour there, as the lane lines do.
    camera({0, 6, -6}, {0, 0, 2});
    sun();
    auto painted = [&](const char* name, Vector3 at, Vector3 size, const char* picture) {
        auto& o = GameObject::create(name);
        o.transform().setPosition(at);
        o.addComponent<engine::MeshFilter>(engine::primitives::box(size));
        auto material = std::make_shared<engine::Material>(name, Color{1, 1, 1, 1});
        material->setMainTexture(content::world_textures::byName(picture));
        o.addComponent<engine::MeshRenderer>().setSharedMaterial(material);
    };
    painted("Street", {0, 0.01f, 0}, {30, 0.02f, 30}, "AsphaltX");
    painted("Zebra", {0, 0.013f, 2}, {8, 0.026f, 3}, "Zebra");
    const struct {
        engine::Quality level;
        bool bars;
    } cases[] = {{engine::Quality::Low, false}, {engine::Quality::Medium, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(engine::qualityName(c.level));
        engine::applyQuality(world(), c.level);
        Picture p = render();
        // The zebra fills the middle of the picture; the street shows below it, nearer the camera.
        const int cx = p.width / 2, cy = p.height / 2;
        int bright = 0;
        for (int y = cy - 20; y < cy + 20; ++y)
            for (int x = cx - 40; x < cx + 40; ++x) bright += luminance(p.at(x, y)) > 150 ? 1 : 0;
        if (c.bars) {
            EXPECT_GT(bright, 800) << "white bars";
        } else {
            EXPECT_EQ(bright, 0);
            Color32 zebra = p.at(cx, cy), street = p.at(cx, p.height - 10);
            EXPECT_NEAR(zebra.r, street.r, 6) << "in the road's colour";
            EXPECT_NEAR(zebra.g, street.g, 6);
            EXPECT_NEAR(zebra.b, street.b, 6);
        }
    }
}

// Hue in degrees, saturation 0..1.
void hueOf(Color32 p, double& hue, double& saturation) {
    double r = p.r / 255.0, g = p.g / 255.0, b = p.b / 255.0;
    double hi = std::max({r, g, b}), lo = std::min({r, g, b}), d = hi - lo;
    saturation = hi > 0 ? d / hi : 0;
    if (d < 1e-6) {
        hue = 0;
        return;
    }
    if (hi == r) hue = 60 * std::fmod((g - b) / d + 6, 6.0);
    else if (hi == g) hue = 60 * ((b - r) / d + 2);
    else hue = 60 * ((r - g) / d + 4);
}

TEST_F(AtmosphereTest, EachPowerShowsInItsOwnHue) {
    struct Case {
        const char* templ;
        double hue;       // the power's colour
        double tolerance;  // degrees either way
        double seconds;    // when it is at its height
        double saturation; // at least this saturated to count (snow and dust are pale)
    } cases[] = {{"fire_storm", 30, 25, 1.5, 0.3}, {"snow_storm", 200, 30, 2.0, 0.1}, {"spikes", 275, 30, 1.0, 0.25},
                 {"hurricane", 35, 30, 2.0, 0.06}, {"blast", 30, 30, 0.4, 0.2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.templ);
        for (GameObject* root : world().roots()) root->destroy();
        step();
        camera({0, 4, -10}, {0, 1.5f, 0});
        sun();
        box("Ground", {0, -0.5f, 0}, {60, 1, 60}, {0.35f, 0.36f, 0.38f, 1});
        Picture bare = render();
        std::string error;
        auto templ = content::loadTemplate(c.templ, error);
        ASSERT_TRUE(templ) << error;
        engine::instantiate(*templ);
        advance(c.seconds);
        Picture lit = render();
        int changed = 0, inHue = 0;
        for (int y = 0; y < lit.height; ++y)
            for (int x = 0; x < lit.width; ++x) {
                Color32 a = bare.at(x, y), b = lit.at(x, y);
                if (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) < 30) continue;
                ++changed;
                double hue = 0, sat = 0;
                hueOf(b, hue, sat);
                double off = std::fabs(std::fmod(hue - c.hue + 540, 360.0) - 180);
                if (sat >= c.saturation && off <= c.tolerance) ++inHue;
            }
        const int pixels = lit.width * lit.height;
        EXPECT_GT(changed, pixels / 50) << "the power changes a good part of the picture";
        EXPECT_GT(inHue, changed / 5) << "in its own colour (" << inHue << " of " << changed << ")";
    }
}

}  // namespace

// The scene as the cameras see it: where the ground, props and the minimap
// land in the picture, the main texture with its offset (and untextured batches
// beside textured ones), the lights, the draw calls staying flat as props are
// added, and what low quality leaves out.

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/render/gltf_loader.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/mesh_simplify.h"
#include "engine/render/primitive_meshes.h"
#include "engine/render/render_quality.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "tests/present/picture.h"
#include "tests/support/gltf_files.h"

namespace {

using engine::Color;
using engine::Color32;
using engine::GameObject;
using engine::Vector3;
using picture_support::near;
using picture_support::Picture;
using picture_support::to32;

constexpr Color kSky{0.2f, 0.4f, 0.8f, 1};
constexpr Color kMapBackground{1, 0, 1, 1};

std::shared_ptr<const engine::Material> flat(Color colour) {
    return std::make_shared<const engine::Material>("flat", colour);
}

class SceneRendererTest : public picture_support::PictureTest {
protected:
    engine::Camera& camera(Vector3 at, Vector3 lookAt, const char* name = "Main Camera") {
        auto& object = GameObject::create(name);
        object.transform().setPosition(at);
        object.transform().setRotation(engine::Quaternion::lookRotation(lookAt - at));
        auto& cam = object.addComponent<engine::Camera>();
        cam.backgroundColor = kSky;
        return cam;
    }
    GameObject& prop(const char* name, std::shared_ptr<const engine::Mesh> mesh,
                     std::shared_ptr<const engine::Material> material, Vector3 at) {
        auto& object = GameObject::create(name);
        object.transform().setPosition(at);
        object.addComponent<engine::MeshFilter>(std::move(mesh));
        object.addComponent<engine::MeshRenderer>().setSharedMaterial(std::move(material));
        return object;
    }
    GameObject& ground(Color colour = {0.2f, 0.7f, 0.2f, 1}) {
        return prop("Ground", engine::primitives::plane(200, 200, 1), flat(colour), {0, 0, 0});
    }
    static bool greenish(Color32 p) { return p.g > p.r + 30 && p.g > p.b + 30; }
    static bool reddish(Color32 p) { return p.r > p.g + 60 && p.r > p.b + 60; }
};

TEST_F(SceneRendererTest, GroundFillsTheLowerHalfAndSkyTheUpper) {
    ground();
    camera({0, 3, -10}, {0, 3, 0});  // looking level: the horizon is the middle row
    Picture picture = render();
    const int w = picture.width, h = picture.height;
    EXPECT_EQ(picture.count(0, 0, w, h / 2 - 4, near(to32(kSky), 3)), w * (h / 2 - 4))
        << "every pixel above the horizon is sky";
    // Fog blends the far ground toward the sky near the horizon; the near ground is plain green.
    EXPECT_EQ(picture.count(0, h * 3 / 4, w, h, greenish), w * (h - h * 3 / 4));
    EXPECT_EQ(lastStats.cameras, 1);
    EXPECT_EQ(lastStats.drawCalls, 1);
}

TEST_F(SceneRendererTest, APropIsDrawnWhereTheCameraProjectsIt) {
    camera({0, 0, -10}, {0, 0, 0});
    auto& box = prop("Box", engine::primitives::box({2, 2, 2}), flat({0.9f, 0.1f, 0.1f, 1}), {0, 0, 0});
    Picture centred = render();
    EXPECT_TRUE(reddish(centred.at(centred.width / 2, centred.height / 2)));
    // 2 units at 9 units' distance with a 60° field of view: about a fifth of the height.
    int rows = centred.count(centred.width / 2, 0, centred.width / 2 + 1, centred.height, reddish);
    EXPECT_NEAR(rows, centred.height * (2.0 / 9.0) / (2 * std::tan(3.14159265 / 6)), 4);

    // +x is to the right of a camera looking down +z.
    box.transform().setPosition({4, 0, 0});
    Picture moved = render();
    EXPECT_FALSE(reddish(moved.at(moved.width / 2, moved.height / 2)));
    EXPECT_EQ(moved.count(0, 0, moved.width / 2, moved.height, reddish), 0);
    EXPECT_GT(moved.count(moved.width / 2, 0, moved.width, moved.height, reddish), 500);

    box.setActive(false);
    EXPECT_EQ(render().count(reddish), 0) << "an inactive object is not drawn";
}

TEST_F(SceneRendererTest, TheMinimapCameraDrawsOnlyIntoItsRectangle) {
    ground();
    camera({0, 3, -10}, {0, 3, 0});
    auto& map = camera({0, 50, 0}, {0, 0, 0.001f}, "MinimapCamera");
    map.depth = 1;
    map.orthographic = true;
    map.orthographicSize = 500;  // wider than the ground: the map shows ground and its own background
    map.backgroundColor = kMapBackground;
    map.setRect({0.75f, 0.75f, 0.25f, 0.25f});
    Picture picture = render();
    const int w = picture.width, h = picture.height;
    auto magenta = near(to32(kMapBackground), 3);
    EXPECT_EQ(picture.count(0, h / 4 + 1, w, h, magenta), 0) << "nothing of the map below its rectangle";
    EXPECT_EQ(picture.count(0, 0, w * 3 / 4 - 1, h, magenta), 0) << "nothing of the map left of it";
    int inMap = picture.count(w * 3 / 4, 0, w, h / 4, magenta);
    int groundInMap = picture.count(w * 3 / 4, 0, w, h / 4, greenish);
    EXPECT_GT(inMap, 0);
    EXPECT_GT(groundInMap, 0);
    EXPECT_EQ(inMap + groundInMap, (w / 4) * (h / 4)) << "the map's rectangle is all map";
    EXPECT_EQ(lastStats.cameras, 2);
}

TEST_F(SceneRendererTest, TheMainTextureAndItsOffsetColourTheMesh) {
    // Left half red, right half blue (8 texels, so filtering blurs only near the seam).
    auto texture = std::make_shared<engine::Texture2D>(8, 1);
    for (int x = 0; x < 8; ++x) texture->setPixel(x, 0, x < 4 ? Color32{255, 0, 0, 255} : Color32{0, 0, 255, 255});
    auto material = std::make_shared<engine::Material>("tiles");
    material->setMainTexture(texture);
    auto& plane = prop("Plane", engine::primitives::plane(10, 10, 1), material, {0, 0, 0});
    auto& cam = camera({0, 10, 0}, {0, 0, 0.001f});
    cam.orthographic = true;
    cam.orthographicSize = 2;  // the middle of the plane only
    auto sample = [&](float dx) {
        Picture p = render();
        return p.at(p.width / 2 + static_cast<int>(dx * p.width), p.height / 2);
    };
    Color32 left = sample(-0.2f), right = sample(0.2f);
    EXPECT_GT(left.r, 150);
    EXPECT_LT(left.b, 60);
    EXPECT_GT(right.b, 150);
    EXPECT_LT(right.r, 60);

    // Half a texture's offset swaps the halves.
    engine::Material& own = plane.getComponent<engine::MeshRenderer>()->material();
    own.setMainTextureOffset({0.5f, 0});
    Color32 leftShifted = sample(-0.2f), rightShifted = sample(0.2f);
    EXPECT_GT(leftShifted.b, 150);
    EXPECT_GT(rightShifted.r, 150);

    own.setColor({0, 1, 0, 1});  // the colour tints the texture: red × green is black
    EXPECT_LT(sample(0.2f).r, 10);
}

TEST_F(SceneRendererTest, TexturedAndPlainBatchesInOneViewEachKeepTheirOwnLook) {
    // Untextured batches are drawn by a program that samples nothing: whichever of the two
    // is drawn first (the nearer), neither takes the other's program or picture.
    auto texture = std::make_shared<engine::Texture2D>(2, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) texture->setPixel(x, y, Color32{0, 255, 0, 255});
    auto pictured = std::make_shared<engine::Material>("pictured");
    pictured->setMainTexture(texture);
    camera({0, 0, -10}, {0, 0, 0});
    auto& plain = prop("Plain", engine::primitives::box({2, 2, 2}), flat({0.9f, 0.1f, 0.1f, 1}), {-2, 0, 0});
    auto& textured = prop("Textured", engine::primitives::box({2, 2, 2}), pictured, {2, 0, 0});
    for (bool texturedNearer : {true, false}) {
        SCOPED_TRACE(texturedNearer ? "the textured box nearer" : "the plain box nearer");
        plain.transform().setPosition({-2, 0, texturedNearer ? 3.0f : 0.0f});
        textured.transform().setPosition({2, 0, texturedNearer ? 0.0f : 3.0f});
        Picture p = render();
        const int w = p.width, h = p.height;
        EXPECT_GT(p.count(0, 0, w / 2, h, reddish), 300);
        EXPECT_EQ(p.count(0, 0, w / 2, h, greenish), 0);
        EXPECT_GT(p.count(w / 2, 0, w, h, greenish), 300);
        EXPECT_EQ(p.count(w / 2, 0, w, h, reddish), 0);
        EXPECT_EQ(lastStats.drawCalls, 2);
    }
}

TEST_F(SceneRendererTest, LightsBrightenTheFacesTheyShineOn) {
    ground({0.8f, 0.8f, 0.8f, 1});
    camera({0, 3, -10}, {0, 0, 0});
    auto& sun = GameObject::create("Sun");
    sun.transform().setRotation(engine::Quaternion::euler({90, 0, 0}));  // shining straight down
    auto& light = sun.addComponent<engine::Light>();
    auto brightness = [&] {
        Picture p = render();
        return p.at(p.width / 2, p.height * 7 / 8).g;
    };
    int lit = brightness();
    light.setIntensity(0.2f);
    int dim = brightness();
    sun.transform().setRotation(engine::Quaternion::euler({-90, 0, 0}));  // from below: the ground's back
    light.setIntensity(1);
    int behind = brightness();
    EXPECT_GT(lit, dim + 60);
    EXPECT_LT(behind, dim);
    EXPECT_GT(behind, 40) << "ambient light still shows the ground";
}

TEST_F(SceneRendererTest, PropsSharingAMeshAndTextureAreOneDrawCall) {
    camera({0, 40, -60}, {0, 0, 0});
    auto mesh = engine::primitives::box();
    auto texture = std::make_shared<const engine::Texture2D>(4, 4);
    auto plainMaterial = flat({0.7f, 0.7f, 0.7f, 1});
    auto texturedMaterial = std::make_shared<engine::Material>("textured");
    texturedMaterial->setMainTexture(texture);
    prop("Box", mesh, plainMaterial, {0, 0, 0});
    render();
    EXPECT_EQ(lastStats.drawCalls, 1);

    // Colours differ per prop but do not split the batch; the texture does.
    for (int i = 0; i < 500; ++i) {
        auto& box = prop("Box", mesh, i % 2 ? plainMaterial : std::shared_ptr<const engine::Material>(texturedMaterial),
                         {static_cast<float>(i % 25) * 2 - 25, 0, static_cast<float>(i / 25) * 2});
        if (i % 3 == 0) box.getComponent<engine::MeshRenderer>()->material().setColor({0.1f, 0.2f, 0.9f, 1});
    }
    render();
    EXPECT_EQ(lastStats.instances, 501);
    EXPECT_EQ(lastStats.drawCalls, 2);
    EXPECT_EQ(presenter().scene().assets().meshUploads(), 1u) << "a shared mesh is uploaded once";
}

TEST_F(SceneRendererTest, RigsFollowTheirBonesAndShareOneDrawCallPerMesh) {
    camera({0, 0, -20}, {0, 0, 0});
    // A box every vertex of which follows bone 1.
    auto box = engine::primitives::box({2, 2, 2});
    engine::Mesh::Data data{"rig", box->positions(), box->normals(), box->uvs(), box->indices(), {}};
    data.boneWeights.assign(data.positions.size(), engine::BoneWeight{{1, 0, 0, 0}, {1, 0, 0, 0}});
    auto mesh = engine::Mesh::create(std::move(data));
    auto red = flat({0.9f, 0.1f, 0.1f, 1});
    auto rig = [&](Vector3 at) -> engine::Transform& {
        auto& root = GameObject::create("Rig");
        root.transform().setPosition(at);
        auto& arm = GameObject::create("Arm", &root.transform());
        auto& skinned = root.addComponent<engine::SkinnedMeshRenderer>();
        skinned.sharedMesh = mesh;
        skinned.bones = {engine::Ref<engine::Transform>(&root.transform()), engine::Ref<engine::Transform>(&arm.transform())};
        skinned.setSharedMaterial(red);
        return arm.transform();
    };
    engine::Transform& arm = rig({0, 0, 0});
    Picture bind = render();  // the bind pose is taken here
    EXPECT_GT(bind.count(kWidth / 2 - 20, kHeight / 2 - 20, kWidth / 2 + 20, kHeight / 2 + 20, reddish), 1000);
    arm.setLocalPosition({6, 0, 0});
    Picture moved = render();
    EXPECT_EQ(moved.count(kWidth / 2 - 20, kHeight / 2 - 20, kWidth / 2 + 20, kHeight / 2 + 20, reddish), 0)
        << "the box left the middle with its bone";
    // The engine's +x is the picture's right (the camera looks down +z).
    EXPECT_GT(moved.count(kWidth / 2 + 40, 0, kWidth, kHeight, reddish), 1000);
    EXPECT_EQ(lastStats.drawCalls, 1);

    for (int i = 0; i < 40; ++i) rig({static_cast<float>(i % 8) * 3 - 12, static_cast<float>(i / 8) * 3 - 6, 10});
    render();
    EXPECT_EQ(lastStats.instances, 41);
    EXPECT_EQ(lastStats.drawCalls, 1) << "forty-one rigs of one mesh are one call";
}

TEST_F(SceneRendererTest, AGltfCharacterWrittenByHandIsSkinnedByItsBonesBindPose) {
    camera({0, 1, -8}, {0, 1, 0});
    auto loaded = engine::loadGltf(gltf_files::skinnedColumn().file(), "column.glb");
    ASSERT_TRUE(loaded) << loaded.error;
    // The rig has the file's bone names in another order, and its own place in the world.
    auto& character = GameObject::create("Character");
    character.transform().setPosition({0, 0, 0});
    auto& root = GameObject::create("Root", &character.transform());
    auto& tip = GameObject::create("Tip", &root.transform());
    tip.transform().setLocalPosition({0, 1, 0});
    auto& body = GameObject::create("Body", &character.transform());
    body.transform().setLocalPosition({3, 0, 0});  // a skin is placed by its bones, not its own object
    auto& skin = body.addComponent<engine::SkinnedMeshRenderer>();
    skin.sharedMesh = loaded.model.parts[0].mesh;
    skin.rootBone = engine::Ref<engine::Transform>(&root.transform());
    skin.setSharedMaterial(loaded.model.parts[0].material);
    // Let the animation have moved the bones before the first frame is drawn: the file's bind pose holds.
    tip.transform().setLocalPosition({0, 1, 0});
    Picture standing = render();
    auto column = [&](const Picture& p, int x0, int x1, int y0, int y1) { return p.count(x0, y0, x1, y1, reddish); };
    const int mid = kWidth / 2;
    EXPECT_GT(column(standing, mid - 15, mid + 15, kHeight / 4, kHeight / 2), 200) << "the upper half stands upright";
    EXPECT_EQ(column(standing, 0, mid - 60, 0, kHeight), 0);
    EXPECT_EQ(column(standing, mid + 60, kWidth, 0, kHeight), 0) << "not where the Body object is";

    // The tip bone swings to the picture's right: the top of the column goes with it, the foot stays.
    tip.transform().setLocalPosition({2, 0.5f, 0});
    Picture bent = render();
    EXPECT_EQ(column(bent, mid - 15, mid + 15, 0, kHeight / 2 - 40), 0) << "nothing left above the middle";
    EXPECT_GT(column(bent, mid + 60, kWidth, 0, kHeight), 200) << "the top moved right with its bone";
    EXPECT_GT(column(bent, mid - 15, mid + 15, kHeight / 2 + 10, kHeight), 100) << "the foot stays with Root";

    // Lying down: the whole character turned onto its back, as a ragdoll leaves it.
    tip.transform().setLocalPosition({0, 1, 0});
    root.transform().setLocalRotation(engine::Quaternion::euler({-90, 0, 0}));
    Picture lying = render();
    EXPECT_EQ(column(lying, 0, kWidth, 0, kHeight / 2 - 20), 0) << "nothing drawn at standing height";
    EXPECT_GT(column(lying, 0, kWidth, kHeight / 2 - 20, kHeight), 100);
}

TEST_F(SceneRendererTest, WhatNoCameraCanSeeIsNotDrawn) {
    camera({0, 0, 0}, {0, 0, 10});
    auto mesh = engine::primitives::box();
    auto grey = flat({0.7f, 0.7f, 0.7f, 1});
    prop("Ahead", mesh, grey, {0, 0, 10});
    render();
    EXPECT_EQ(lastStats.drawCalls, 1);
    EXPECT_EQ(lastStats.culled, 0);
    for (Vector3 at : {Vector3{0, 0, -10}, Vector3{60, 0, 10}, Vector3{0, 60, 10}, Vector3{0, 0, 5000}}) {
        auto& hidden = prop("Hidden", engine::primitives::sphere(), grey, at);
        render();
        EXPECT_EQ(lastStats.culled, 1) << "behind, right of, above and past the far plane: " << at.x << " " << at.y
                                       << " " << at.z;
        EXPECT_EQ(lastStats.drawCalls, 1) << "its batch holds nothing in view";
        hidden.destroy();
        step();
    }
    // A big object whose centre is out of view but whose sphere reaches in is kept.
    prop("Wide", engine::primitives::box({200, 1, 1}), grey, {105, 0, 10});
    render();
    EXPECT_EQ(lastStats.culled, 0);
}

TEST_F(SceneRendererTest, LowQualityLeavesOutWhatIsUnderThreePixelsAcross) {
    // A 0.5 m box (a sphere of 0.43 m around it) and a figure-sized one, on a map of 2 pixels
    // a metre and down a street: only low quality leaves out the speck, never the figure.
    struct Case {
        engine::Quality quality;
        bool map;
        float distance;  // down the street (the map looks straight down at both)
        int leftOut;
    };
    const Case cases[] = {
        {engine::Quality::Low, true, 0, 1},    {engine::Quality::Medium, true, 0, 0},
        {engine::Quality::High, true, 0, 0},   {engine::Quality::Low, false, 60, 0},
        {engine::Quality::Low, false, 120, 1}, {engine::Quality::Medium, false, 120, 0},
    };
    auto grey = flat({0.7f, 0.7f, 0.7f, 1});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(engine::qualityName(c.quality)) + (c.map ? " on the map" : " in the street") +
                     " at " + std::to_string(c.distance));
        for (const auto& o : world().objects()) o->destroy();
        step();
        engine::applyQuality(world(), c.quality);
        engine::Camera& cam = c.map ? camera({0, 50, 0}, {0, 0, 0.001f}) : camera({0, 1, 0}, {0, 1, 10});
        cam.orthographic = c.map;
        cam.orthographicSize = 90;  // 360 lines: 2 pixels a metre
        cam.setClipPlanes(0.3f, 1000);
        prop("Speck", engine::primitives::box({0.5f, 0.5f, 0.5f}), grey, {1, 1, c.map ? 0 : c.distance});
        prop("Figure", engine::primitives::box({0.6f, 1.8f, 0.4f}), grey, {-1, 1, c.map ? 0 : 20});
        render();
        EXPECT_EQ(lastStats.tooSmall, c.leftOut);
        EXPECT_EQ(lastStats.culled, c.leftOut);
        EXPECT_EQ(lastStats.triangles, 12 * (2 - c.leftOut));
    }
}

TEST_F(SceneRendererTest, DetailedMeshesFarAwayAreDrawnFromACoarseCopy) {
    camera({0, 2, -10}, {0, 2, 0});
    // Content makes the coarse copy with the mesh.
    auto ball = engine::withCoarseCopy(engine::primitives::sphere(1, 24, 16));  // 720 triangles
    auto red = flat({0.9f, 0.1f, 0.1f, 1});
    auto& near = prop("Near", ball, red, {-2, 2, 0});
    render();
    EXPECT_EQ(lastStats.coarse, 0);
    EXPECT_EQ(lastStats.triangles, ball->triangleCount());
    int nearRed = render().count(reddish);

    auto& far = prop("Far", ball, red, {0, 2, 50});  // nearer than the fog
    Picture both = render();
    EXPECT_EQ(lastStats.coarse, 1) << "a ball a few pixels wide";
    EXPECT_LT(lastStats.triangles, ball->triangleCount() + ball->triangleCount() / 2);
    EXPECT_EQ(lastStats.drawCalls, 2) << "the batch draws its near and its far instances";
    EXPECT_GT(both.count(reddish), nearRed) << "the far ball is still drawn";
    // Still where it is: around the centre of the picture, a little above the near ball's row.
    EXPECT_GT(both.count(kWidth / 2 - 8, kHeight / 2 - 8, kWidth / 2 + 8, kHeight / 2 + 8, reddish), 0);
    (void)near;
    (void)far;

    auto box = engine::primitives::box();
    prop("FarBox", box, red, {4, 2, 50});
    render();
    EXPECT_EQ(lastStats.coarse, 1) << "a box has too few triangles to have a coarse copy";
}

TEST_F(SceneRendererTest, TheSmallestFiguresAreDrawnFromTheCoarsestCopy) {
    camera({0, 2, -10}, {0, 2, 0});
    auto ball = engine::withCoarseCopy(engine::primitives::sphere(1, 48, 32));
    ASSERT_TRUE(ball->coarse() && ball->coarse()->coarse() && ball->coarse()->coarse()->coarse());
    const auto& coarser = *ball->coarse()->coarse();
    const auto& coarsest = *coarser.coarse();
    auto red = flat({0.9f, 0.1f, 0.1f, 1});
    prop("Haze", ball, red, {0, 2, 150});
    Picture far = render();
    EXPECT_EQ(lastStats.coarse, 1);
    EXPECT_EQ(lastStats.triangles, coarsest.triangleCount()) << "a ball two pixels wide";
    EXPECT_GT(far.count(reddish), 0) << "and still drawn";

    // Near, across the street, down it and in the haze: one call for each level, in the one batch.
    prop("Near", ball, red, {-2, 2, 0});
    prop("Across", ball, red, {3, 2, 20});
    prop("Down", ball, red, {-3, 2, 50});
    render();
    EXPECT_EQ(lastStats.drawCalls, 4);
    EXPECT_EQ(lastStats.coarse, 3);
    EXPECT_EQ(lastStats.triangles, ball->triangleCount() + ball->coarse()->triangleCount() +
                                       coarser.triangleCount() + coarsest.triangleCount());
}

}  // namespace

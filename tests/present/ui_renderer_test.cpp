// The interface over the scene: the loading bar at its progress, images with
// sprites, texts, canvas-group fading, buttons under the pointer, the label
// pass and toasts, and the mission's full-screen fade folded into the world's light.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <span>
#include <vector>

#include "content/scenes.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/blob_shadow.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/primitive_meshes.h"
#include "engine/render/render_quality.h"
#include "engine/render/sky.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/gui.h"
#include "engine/ui/icon.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text.h"
#include "kits/shooter/virtual_joystick.h"
#include "tests/present/picture.h"

namespace {

using engine::Color;
using engine::Color32;
using engine::GameObject;
using picture_support::near;
using picture_support::Picture;
using picture_support::to32;

class UiRendererTest : public picture_support::PictureTest {
protected:
    /// An object of `size` centred at `centre` (screen units, origin bottom-left).
    GameObject& box(const char* name, engine::Vector2 centre, engine::Vector2 size, engine::Transform* parent = nullptr) {
        auto& object = engine::createUIObject(name, parent);
        auto& rect = static_cast<engine::RectTransform&>(object.transform());
        rect.setAnchorMin({0, 0});
        rect.setAnchorMax({0, 0});
        rect.setAnchoredPosition(centre);
        rect.setSizeDelta(size);
        return object;
    }
    engine::Image& image(const char* name, engine::Vector2 centre, engine::Vector2 size, Color colour,
                         engine::Transform* parent = nullptr) {
        auto& i = box(name, centre, size, parent).addComponent<engine::Image>();
        i.color = colour;
        return i;
    }
    static bool reddish(Color32 p) { return p.r > 100 && p.g < 60 && p.b < 60; }
    static bool lit(Color32 p) { return p.r + p.g + p.b > 200; }
};

TEST_F(UiRendererTest, TheLoadingBarsFilledWidthFollowsItsProgress) {
    engine::Screen::setSize(1280, 720);
    content::registerStaticOperations();
    world().scenes().setBuildList(content::buildList());
    world().scenes().loadSceneNow(0);
    GameObject* bar = world().find("LoadingCanvas/LoadingBar");
    ASSERT_NE(bar, nullptr);
    auto* fill = bar->getComponent<engine::Image>();
    auto& rect = static_cast<engine::RectTransform&>(bar->transform());
    engine::Rect screen = rect.screenRect();
    int row = 720 - static_cast<int>(screen.y + screen.height / 2);
    for (float progress : {0.0f, 0.1f, 0.45f, 0.9f, 1.0f}) {
        fill->setFillAmount(progress);
        Picture picture = render();
        int filled = picture.count(0, row, picture.width, row + 1, near(to32(fill->color), 8));
        EXPECT_NEAR(filled, screen.width * progress, 3) << "at progress " << progress;
        if (progress > 0) {
            int left = static_cast<int>(screen.x);
            EXPECT_TRUE(near(to32(fill->color), 8)(picture.at(left + 1, row))) << "the bar fills from its left end";
        }
    }
}

TEST_F(UiRendererTest, ImagesShowTheirSpriteTintedByTheirColour) {
    auto texture = std::make_shared<engine::Texture2D>(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) texture->setPixel(x, y, {0, 200, 0, 255});
    auto& shown = image("Icon", {100, 100}, {80, 80}, Color::white());
    shown.sprite = engine::Sprite::whole(texture);
    Picture plain = render();
    // The image covers x 60..140 and y 60..140 from the bottom: rows 220..300 from the top.
    EXPECT_GT(plain.count(60, 220, 140, 300, near({0, 200, 0, 255}, 4)), 70 * 70);
    EXPECT_EQ(plain.count(160, 0, plain.width, plain.height, lit), 0);
    shown.color = {0.5f, 0.5f, 0.5f, 1};
    EXPECT_GT(render().count(60, 220, 140, 300, near({0, 100, 0, 255}, 4)), 70 * 70);
}

TEST_F(UiRendererTest, ASpriteDecodedWhileRunningIsDrawnOnceItIsAssigned) {
    // As a house ad gets its picture: see-through at first, then a picture
    // decoded from file bytes, kept to its shape, made opaque.
    auto& ad = image("Ad", {200, 200}, {160, 160}, {1, 1, 1, 0});
    ad.sprite = engine::Sprite::whole(std::make_shared<engine::Texture2D>(2, 2));
    EXPECT_EQ(render().count(0, 0, 640, 360, lit), 0) << "alpha 0 draws nothing";

    engine::Texture2D source(8, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) source.setPixel(x, y, {0, 0, 220, 255});
    auto decoded = std::make_shared<engine::Texture2D>(2, 2);
    ASSERT_TRUE(decoded->loadImage(source.encodeToPNG()));
    ad.sprite = engine::Sprite::whole(decoded);
    ad.preserveAspect = true;
    ad.color = Color::white();
    Picture picture = render();
    // 160 wide and 80 high around the centre (200, 200): rows 120..200 from the top, x 120..280.
    EXPECT_GT(picture.count(122, 122, 278, 198, near({0, 0, 220, 255}, 4)), 150 * 70);
    EXPECT_EQ(picture.count(120, 90, 280, 115, lit), 0) << "kept to its shape: nothing above the picture";
}

TEST_F(UiRendererTest, AnArrowIconPointsWhereItsAngleTurnsIt) {
    // 100 units square round (320, 180): the arrowhead's tip reaches 0.95 of the half size (45) from the
    // centre, its notch leaves the axis open on the other side.
    auto& object = box("Arrow", {320, 180}, {100, 100});
    auto& arrow = object.addComponent<engine::Icon>();
    arrow.shape = engine::Icon::Shape::Arrow;
    arrow.color = {1, 0, 0, 1};
    for (float angle : {0.0f, 90.0f, 180.0f, -45.0f}) {
        arrow.angle = angle;
        Picture picture = render();
        // Clockwise from up, in picture rows from the top.
        const float a = angle * 3.14159265f / 180, dx = std::sin(a), dy = -std::cos(a), reach = 0.6f * 45;
        EXPECT_TRUE(reddish(picture.at(static_cast<int>(320 + dx * reach), static_cast<int>(180 + dy * reach))))
            << "the tip at " << angle;
        EXPECT_FALSE(reddish(picture.at(static_cast<int>(320 - dx * reach), static_cast<int>(180 - dy * reach))))
            << "the notch behind it at " << angle;
    }
}

TEST_F(UiRendererTest, CanvasGroupsFadeTheirWholeSubtree) {
    auto& panel = box("Panel", {320, 180}, {200, 200});
    auto& group = panel.addComponent<engine::CanvasGroup>();
    image("Child", {0, 0}, {100, 100}, {1, 0, 0, 1}, &panel.transform());
    static_cast<engine::RectTransform&>(world().find("Panel/Child")->transform()).setAnchorMin({0.5f, 0.5f});
    static_cast<engine::RectTransform&>(world().find("Panel/Child")->transform()).setAnchorMax({0.5f, 0.5f});
    auto redAt = [&](float alpha) {
        group.alpha = alpha;
        return render().at(320, 180).r;
    };
    EXPECT_GT(redAt(1), 250);
    EXPECT_NEAR(redAt(0.5f), 128, 3);
    EXPECT_EQ(redAt(0), 0);
    group.setEnabled(false);
    EXPECT_GT(render().at(320, 180).r, 250) << "a disabled group fades nothing";
}

// The mission's fade image: black at a fifth over the whole screen. With nothing of the
// interface beneath it, it is folded into the world's light instead of blended over every
// pixel; the picture must be what blending it would give.
TEST_F(UiRendererTest, ABlackVeilOverTheWholeScreenDimsTheWorldAsBlendingItWould) {
    auto& eye = GameObject::create("Main Camera");
    eye.transform().setPosition({0, 2, -8});
    eye.transform().setRotation(engine::Quaternion::euler({8, 0, 0}));
    eye.addComponent<engine::Camera>();
    eye.addComponent<engine::Sky>();
    auto& sun = GameObject::create("Sun");
    sun.transform().setRotation(engine::Quaternion::euler({40, -30, 0}));
    sun.addComponent<engine::Light>().color = {1, 0.9f, 0.7f, 1};
    auto solid = [](const char* name, std::shared_ptr<const engine::Mesh> mesh, Color colour, engine::Vector3 at) {
        auto& o = GameObject::create(name);
        o.transform().setPosition(at);
        o.addComponent<engine::MeshFilter>(std::move(mesh));
        o.addComponent<engine::MeshRenderer>().setSharedMaterial(std::make_shared<const engine::Material>(name, colour));
        return &o;
    };
    solid("Ground", engine::primitives::plane(200, 200, 1), {0.5f, 0.5f, 0.45f, 1}, {0, 0, 0});
    solid("Box", engine::primitives::box({2, 2, 2}), {0.9f, 0.3f, 0.2f, 1}, {0, 1, 4})
        ->addComponent<engine::BlobShadow>().size = {4, 4};
    const Picture clear = render();
    ASSERT_EQ(presenter().ui().veil(), 0);

    // Nothing beneath the veil: folded, and the same picture as the blend.
    auto& veil = image("FadeImage", {320, 180}, {4000, 4000}, {0, 0, 0, 0.2f});
    Picture veiled = render();
    EXPECT_NEAR(presenter().ui().veil(), 0.2f, 1e-6f);
    int worst = 0;
    for (int y = 0; y < clear.height; ++y)
        for (int x = 0; x < clear.width; ++x) {
            Color32 a = clear.at(x, y), b = veiled.at(x, y);
            for (auto [from, to] : {std::pair{a.r, b.r}, {a.g, b.g}, {a.b, b.b}})
                worst = std::max(worst, std::abs(static_cast<int>(std::lround(from * 0.8)) - to));
        }
    EXPECT_LE(worst, 2) << "sky, light, fog and shadow all dimmed by the veil";

    // What the veil does not pass as: a coloured one, or one with the interface beneath it,
    // is blended as before.
    veil.color = {0.5f, 0, 0, 0.2f};
    Color32 reddened = render().at(320, 40);
    EXPECT_EQ(presenter().ui().veil(), 0);
    EXPECT_NEAR(reddened.r, std::lround(clear.at(320, 40).r * 0.8 + 0.5 * 255 * 0.2), 2);
    veil.color = {0, 0, 0, 0.2f};
    veil.destroy();
    step();
    image("Panel", {320, 180}, {100, 100}, {1, 1, 1, 1});
    image("FadeImage", {320, 180}, {4000, 4000}, {0, 0, 0, 0.2f});
    Picture overPanel = render();
    EXPECT_EQ(presenter().ui().veil(), 0);
    EXPECT_NEAR(overPanel.at(320, 180).r, 204, 2) << "the panel beneath is dimmed with the world";
    EXPECT_NEAR(overPanel.at(320, 20).b, std::lround(clear.at(320, 20).b * 0.8), 2);
}

TEST_F(UiRendererTest, TextIsDrawnInsideItsRectangle) {
    auto& label = box("Title", {320, 180}, {300, 60}).addComponent<engine::Text>();
    label.text = "Mission 1";
    label.fontSize = 40;
    Picture picture = render();
    // Rectangle: x 170..470, rows 150..210 from the top.
    EXPECT_GT(picture.count(170, 150, 470, 210, lit), 300);
    EXPECT_EQ(picture.count(0, 0, 170, picture.height, lit), 0);
    EXPECT_EQ(picture.count(0, 0, picture.width, 148, lit), 0);
    label.text.clear();
    EXPECT_EQ(render().count(lit), 0);
}

// The soft shade below a panel is the lowest level's saving: the higher ones draw it.
TEST_F(UiRendererTest, PanelsAreShadedExceptAtTheLowestQuality) {
    image("Sheet", {320, 180}, {500, 300}, {0.9f, 0.9f, 0.9f, 1});
    // 100 wide and 60 tall, centred at 320, 200 from the bottom: its bottom edge is row 190 from the top.
    image("Panel", {320, 200}, {100, 60}, {0.2f, 0.4f, 0.8f, 1});
    auto shaded = [](Color32 p) { return p.r < 215 && p.r > 100 && std::abs(p.r - p.b) < 12; };
    struct Case {
        engine::Quality level;
        bool shade;
    };
    for (const Case c : {Case{engine::Quality::High, true}, Case{engine::Quality::Medium, true},
                         Case{engine::Quality::Low, false}}) {
        SCOPED_TRACE(engine::qualityName(c.level));
        engine::applyQuality(world(), c.level);
        const int below = render().count(275, 190, 365, 200, shaded);
        if (c.shade)
            EXPECT_GT(below, 60) << "a darker band under the panel";
        else
            EXPECT_EQ(below, 0);
    }
}

// The walk skips the trees that held no interface when last looked at; one that gains some shows it at once.
TEST_F(UiRendererTest, InterfaceThatJoinsAPlainTreeIsDrawnTheFrameItArrives) {
    auto& street = GameObject::create("Street");
    GameObject::create("Lamp", &street.transform());
    auto& car = GameObject::create("Car");
    EXPECT_EQ(render().count(reddish), 0);

    image("Sign", {100, 100}, {80, 80}, {0.9f, 0.1f, 0.1f, 1}, &street.transform());
    const int sign = render().count(60, 220, 140, 300, reddish);
    EXPECT_GT(sign, 70 * 70) << "made under a tree with no interface yet";

    auto& badge = image("Badge", {300, 100}, {80, 80}, {0.9f, 0.1f, 0.1f, 1});
    render();
    badge.gameObject().transform().setParent(&car.transform());
    EXPECT_GT(render().count(260, 220, 340, 300, reddish), 70 * 70) << "moved under another plain tree";

    street.destroy();
    step();
    EXPECT_EQ(render().count(60, 220, 140, 300, reddish), 0) << "gone with its tree";
}

TEST_F(UiRendererTest, APressAndReleaseOverTheTopmostButtonClicksItOnce) {
    int below = 0, above = 0;
    auto& lower = box("Lower", {320, 180}, {200, 100});
    lower.addComponent<engine::Image>();
    lower.addComponent<engine::Button>().listeners.push_back([&] { ++below; });
    auto& upper = box("Upper", {380, 180}, {100, 100});
    upper.addComponent<engine::Image>();
    upper.addComponent<engine::Button>().listeners.push_back([&] { ++above; });
    auto click = [&](float x, float y, float releaseX, float releaseY) {
        render({x, y, true});
        render({releaseX, releaseY, false});
    };
    click(250, 180, 250, 180);  // only the lower one is there
    EXPECT_EQ(below, 1);
    click(400, 180, 400, 180);  // both are: the later sibling is on top
    EXPECT_EQ(above, 1);
    EXPECT_EQ(below, 1);
    click(250, 180, 600, 20);  // released elsewhere: no click
    EXPECT_EQ(below, 1);
    render({250, 180, true});
    render({250, 180, true});  // held over frames: still one press
    render({250, 180, false});
    EXPECT_EQ(below, 2);
    lower.getComponent<engine::Button>()->interactable = false;
    click(250, 180, 250, 180);
    EXPECT_EQ(below, 2);
}

// A popup over the level list: its panel keeps the pointer from the buttons
// beneath it, while its own button and its own children's pictures still click.
TEST_F(UiRendererTest, APanelDrawnOverAButtonTakesThePointerFromIt) {
    int beneath = 0, close = 0, beside = 0;
    auto& play = box("Play", {320, 180}, {200, 60});
    play.addComponent<engine::Image>();
    play.addComponent<engine::Button>().listeners.push_back([&] { ++beneath; });
    auto& other = box("Other", {100, 40}, {80, 40});
    other.addComponent<engine::Image>();
    other.addComponent<engine::Button>().listeners.push_back([&] { ++beside; });
    auto& popup = image("Popup", {320, 200}, {300, 200}, {0.1f, 0.1f, 0.1f, 0.9f});
    // Children sit from their parent's bottom-left corner: the button at (320, 260) on screen.
    auto& closeButton = box("Close", {150, 160}, {60, 40}, &popup.gameObject().transform());
    closeButton.addComponent<engine::Image>();
    closeButton.addComponent<engine::Button>().listeners.push_back([&] { ++close; });
    image("Icon", {30, 20}, {30, 20}, {1, 1, 1, 1}, &closeButton.transform());
    auto click = [&](float x, float y) {
        render({x, y, true});
        render({x, y, false});
    };
    struct Case {
        const char* what;
        float x, y;
        int beneath, close, beside;
    };
    // Screen y runs down in pointer terms: the popup spans 100..300 across and 60..260 down.
    const Case cases[] = {
        {"on the panel, over the button beneath", 320, 180, 0, 0, 0},
        {"on the popup's own button, over its icon", 320, 100, 0, 1, 0},
        {"outside the popup", 100, 320, 0, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        click(c.x, c.y);
        EXPECT_EQ(beneath, c.beneath);
        EXPECT_EQ(close, c.close);
        EXPECT_EQ(beside, c.beside);
    }
    popup.gameObject().setActive(false);
    click(320, 180);
    EXPECT_EQ(beneath, 1) << "with the popup gone the button is reachable";
}

TEST_F(UiRendererTest, LabelsAndToastsAreDrawnOverTheScene) {
    engine::GUI::Label({20, 20, 300, 40}, "Kills: 3");
    Picture labelled = render();
    EXPECT_GT(labelled.count(20, 20, 320, 60, lit), 50) << "labels are placed from the top-left";
    EXPECT_EQ(labelled.count(0, 80, labelled.width, labelled.height, lit), 0);
    engine::GUI::clearLabelDraws();

    engine::Log::error("Toast=Not connected");
    step();
    Picture toasted = render();
    // Near the bottom, centred.
    EXPECT_GT(toasted.count(220, 250, 420, 340, lit), 50);
    EXPECT_EQ(toasted.count(0, 0, toasted.width, 200, lit), 0);
    advance(1.5);
    EXPECT_GT(render().count(220, 250, 420, 340, lit), 50) << "still showing after 1.5 s";
    advance(0.6);
    EXPECT_EQ(render().count(lit), 0) << "gone after a phone's short 2 s";
}

TEST_F(UiRendererTest, TheMenuFitsLandscapeAndPortraitWindows) {
    content::registerStaticOperations();
    world().scenes().setBuildList(content::buildList());
    world().scenes().loadSceneNow(1);
    // Corner buttons of the 1280 x 720 layout and the heading above the level list; the mission's
    // ones once a mission has shown them.
    const char* menuCorners[] = {"Canvas/MenuPage/RateUs", "Canvas/MenuPage/Heading", "Canvas/MenuPage/LevelView"};
    const char* missionCorners[] = {"Canvas/HUD/Pause", "Canvas/HUD/Storm", "Canvas/HUD/Hurricane"};
    // On screen too, in colours of their own.
    const char* missionEdges[] = {"Canvas/HUD/Blast", "Canvas/HUD/Joystick"};
    struct Size {
        int width, height;
    };
    const Size sizes[] = {{1280, 720}, {720, 1280}, {1920, 1080}, {600, 900}};
    auto check = [&](std::span<const char* const> corners, Size size, bool bluish = true) {
        engine::Screen::setSize(size.width, size.height);
        Picture picture = render();
        for (const char* path : corners) {
            GameObject* o = world().find(path);
            ASSERT_NE(o, nullptr) << path;
            engine::Rect r = static_cast<engine::RectTransform&>(o->transform()).screenRect();
            std::string where = std::string(path) + " at " + std::to_string(size.width) + "x" + std::to_string(size.height);
            EXPECT_GE(r.x, 0) << where;
            EXPECT_GE(r.y, 0) << where;
            EXPECT_LE(r.x + r.width, size.width + 0.01f) << where;
            EXPECT_LE(r.y + r.height, size.height + 0.01f) << where;
            if (auto* image = o->getComponent<engine::Image>(); image && bluish) {
                // Drawn where it is laid out (rows from the top).
                int x0 = static_cast<int>(r.x) + 2, x1 = static_cast<int>(r.x + r.width) - 2;
                int y0 = size.height - static_cast<int>(r.y + r.height) + 2, y1 = size.height - static_cast<int>(r.y) - 2;
                int area = (x1 - x0) * (y1 - y0);
                EXPECT_GT(picture.count(x0, y0, x1, y1, [](engine::Color32 p) { return p.b > p.r + 10; }), area / 3)
                    << where;
                (void)image;
            }
        }
    };
    for (Size size : sizes) check(menuCorners, size);
    EXPECT_EQ(world().find("Canvas/HUD"), nullptr) << "the mission's display waits for a mission";
    step();
    GameObject* play = world().find("Canvas/MenuPage/Levels/Strip 0/Play");
    ASSERT_NE(play, nullptr);
    ASSERT_TRUE(play->getComponent<engine::Button>()->click());
    step();
    for (Size size : sizes) {
        check(missionCorners, size);
        check(missionEdges, size, false);
    }
}

TEST_F(UiRendererTest, AScrollViewClipsItsContentForTheEyeAndThePointer) {
    // A 200 x 100 window in the middle of the 640 x 360 screen (picture rows 130 to 230) over
    // four 100-high buttons: only the first shows until the view scrolls.
    auto& window = box("View", {320, 180}, {200, 100});
    auto& view = window.addComponent<engine::ScrollRect>();
    view.scrollSensitivity = 100;
    auto& rows = engine::createUIObject("Rows", &window.transform());
    auto& rowsRect = static_cast<engine::RectTransform&>(rows.transform());
    rowsRect.setAnchorMin({0.5f, 1});
    rowsRect.setAnchorMax({0.5f, 1});
    rowsRect.setPivot({0.5f, 1});
    rowsRect.setSizeDelta({200, 400});
    view.content = &rows;
    std::vector<int> clicks(4, 0);
    for (int i = 0; i < 4; ++i) {
        auto& row = engine::createUIObject("Row " + std::to_string(i), &rows.transform());
        auto& r = static_cast<engine::RectTransform&>(row.transform());
        r.setAnchorMin({0.5f, 1});
        r.setAnchorMax({0.5f, 1});
        r.setPivot({0.5f, 1});
        r.setAnchoredPosition({0, -100.0f * i});
        r.setSizeDelta({200, 100});
        row.addComponent<engine::Image>().color = Color{0.9f, 0.1f, 0.1f, 1};
        row.addComponent<engine::Button>().listeners.push_back([&clicks, i] { ++clicks[static_cast<size_t>(i)]; });
    }
    step();
    auto tap = [&](float x, float y) {
        render({x, y, true});
        render({x, y, false});
    };

    Picture picture = render();
    EXPECT_GT(picture.count(220, 130, 420, 230, reddish), 19000) << "the first row fills the window";
    EXPECT_EQ(picture.count(0, 232, 640, 360, reddish), 0) << "the rows below it are clipped away";
    // Row 1 is laid out just under the window: pressing there reaches nothing.
    tap(320, 280);
    EXPECT_EQ(clicks, (std::vector<int>{0, 0, 0, 0}));
    tap(320, 180);
    EXPECT_EQ(clicks, (std::vector<int>{1, 0, 0, 0}));

    // A wheel step down over the window brings row 1 into it; elsewhere the wheel does nothing.
    render({320, 40, false, false, -1});
    EXPECT_FLOAT_EQ(view.verticalOffset(), 0);
    render({320, 180, false, false, -1});
    EXPECT_FLOAT_EQ(view.verticalOffset(), 100);
    tap(320, 180);
    EXPECT_EQ(clicks, (std::vector<int>{1, 1, 0, 0}));

    // A press that travels is a drag: the content follows it and nothing clicks.
    render({320, 200, true});
    render({320, 170, true});
    render({320, 140, true});
    render({320, 140, false});
    EXPECT_FLOAT_EQ(view.verticalOffset(), 160);
    EXPECT_EQ(clicks, (std::vector<int>{1, 1, 0, 0}));
    // A short wobble is still a tap (on row 2, now under the window's middle).
    render({320, 180, true});
    render({320, 183, true});
    render({320, 183, false});
    EXPECT_EQ(clicks, (std::vector<int>{1, 1, 1, 0}));

    // A panel drawn over the view (a popup) keeps the wheel and drags from the list behind it.
    image("Popup", {320, 180}, {120, 60}, Color{0.1f, 0.1f, 0.1f, 0.9f});
    render({320, 180, false, false, -1});
    EXPECT_FLOAT_EQ(view.verticalOffset(), 160);
    render({320, 180, true});
    render({320, 120, true});
    render({320, 120, false});
    EXPECT_FLOAT_EQ(view.verticalOffset(), 160);
    render({400, 180, false, false, -1});
    EXPECT_FLOAT_EQ(view.verticalOffset(), 260) << "beside the panel the view still scrolls";
}

TEST_F(UiRendererTest, TheStickShowsItsKnobWhereItIsPushed) {
    auto& base = box("Joystick", {100, 100}, {160, 160});
    auto& stick = base.addComponent<kits::shooter::VirtualJoystick>();
    auto knobAt = [&](int x, int y) { return render().at(x, y).r; };
    // Centre (100, 100) from the bottom-left: (100, 260) in the picture.
    int resting = knobAt(100, 260);
    EXPECT_GT(resting, 60) << "the knob rests in the middle";
    stick.drag(100, 0);  // full right
    EXPECT_LT(knobAt(100, 260), resting / 2) << "it left the middle";
    EXPECT_GT(knobAt(148, 260), 60) << "it sits to the right";
    stick.drag(0, 100);  // full up
    EXPECT_GT(knobAt(100, 212), 60) << "up the screen";
    stick.release();
    EXPECT_GT(knobAt(100, 260), 60) << "back in the middle";
}

}  // namespace

// Screenshots as files: the loading screen drawn at the progress the load has
// reached, `--screenshot` at the end of a headless run, the scenario's
// `screenshot` command, and the errors for names and folders that cannot take one.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "app/scenario.h"
#include "app/screenshot.h"
#include "content/scenes.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "tests/app/binary_run.h"
#include "tests/present/picture.h"
#include "tests/present/shot_files.h"

namespace {

namespace fs = std::filesystem;
using engine::Color32;
using picture_support::near;
using picture_support::Picture;
using picture_support::to32;

using ScreenshotTest = picture_support::ShotFilesTest;
using picture_support::loadPng;

TEST_F(ScreenshotTest, TheLoadingBarIsDrawnAtTheProgressTheLoadHasReached) {
    content::registerStaticOperations();
    world().scenes().setBuildList(content::buildList());
    world().scenes().loadSceneNow(0);
    engine::GameObject* bar = world().find("LoadingCanvas/LoadingBar");
    ASSERT_NE(bar, nullptr);
    auto* fill = bar->getComponent<engine::Image>();
    engine::Rect rect = static_cast<engine::RectTransform&>(bar->transform()).screenRect();
    int row = engine::Screen::height() - static_cast<int>(rect.y + rect.height / 2);

    app::OffscreenScreenshots shots;
    std::ostringstream out;
    app::ScenarioDriver driver(world(), store(), kFrame, out);
    driver.screenshot = [&](const std::string& file) { return shots.take(world(), file); };
    std::vector<float> seen;
    for (int shot = 0; shot < 8; ++shot) {
        fs::path file = m_dir / ("loading" + std::to_string(shot) + ".png");
        auto script = app::parseScript("frames 1\nscreenshot " + file.string() + "\n");
        ASSERT_EQ(script.error, "");
        ASSERT_EQ(driver.run(script.commands).status, app::ScenarioResult::Status::Completed);
        Picture picture = loadPng(file);
        ASSERT_EQ(picture.width, engine::Screen::width());
        int filled = picture.count(0, row, picture.width, row + 1, near(to32(fill->color), 8));
        EXPECT_NEAR(filled, rect.width * fill->fillAmount(), 3) << "at fill " << fill->fillAmount();
        seen.push_back(fill->fillAmount());
    }
    EXPECT_LT(seen.front(), seen.back()) << "the pictures followed a load in progress";
}

TEST_F(ScreenshotTest, AHeadlessRunDrawsItsLastFrameIntoTheFile) {
    fs::path file = m_dir / "last.png";
    auto r = binary_run::run(m_dir, {"--headless", "--frames", "30", "--data-dir", (m_dir / "data").string(),
                                     "--window", "960x540", "--screenshot", file.string()});
    ASSERT_EQ(r.exitCode, 0) << binary_run::describe(r);
    Picture picture = loadPng(file);
    EXPECT_EQ(picture.width, 960);
    EXPECT_EQ(picture.height, 540);
    // The loading screen's orange bar sits 200 units below the centre; the canvas is laid out
    // at 1280 x 720 and scaled to the screen, so at 960 x 540 that is 150 pixels.
    auto orange = [](Color32 p) { return p.r > 200 && p.g > 100 && p.g < 170 && p.b < 60; };
    // The bar is 600 units (450 pixels) wide about the centre; the HUD's power buttons at the right
    // edge share its colours, so only the bar's columns are looked at.
    EXPECT_GT(picture.count(255, 270 + 150 - 9, 705, 270 + 150 + 9, orange), 700);
    EXPECT_EQ(picture.count(255, 0, 705, 270 + 150 - 11, orange), 0);
    EXPECT_EQ(picture.count(255, 270 + 150 + 11, 705, 540, orange), 0);
}

TEST_F(ScreenshotTest, TheMenuShowsNoneOfTheMissionsDisplayAndTheMissionShowsIt) {
    fs::path menu = m_dir / "menu.png", mission = m_dir / "mission.png", script = m_dir / "shots.txt";
    binary_run::writeFile(script, "wait 6\n"  // the overlay has gone
                                  "tap Canvas/DailyMissionsPopup/Panel/CloseButton\n"
                                  "frames 2\n"
                                  "screenshot " + menu.string() + "\n"
                                  "tap \"Canvas/MenuPage/Levels/Strip 0/Play\"\n"
                                  "wait 3\n"
                                  "screenshot " + mission.string() + "\n");
    auto r = binary_run::run(m_dir, {"--headless", "--script", script.string(), "--data-dir",
                                     (m_dir / "data").string(), "--window", "1280x720"});
    ASSERT_EQ(r.exitCode, 0) << binary_run::describe(r);
    // Each power button is drawn in its colour at 0.9 alpha over whatever the city puts behind it
    // (150 x 64 at the right edge, 72 apart from 288 px down); the city's own colours (cars,
    // pedestrians) pass behind them but never fill one of their rectangles with its exact shade.
    struct Power {
        float r, g, b;
    };
    const Power powers[] = {{0.35f, 0.6f, 0.85f}, {0.8f, 0.3f, 0.08f}, {0.4f, 0.15f, 0.5f}, {0.45f, 0.5f, 0.55f},
                            {0.85f, 0.65f, 0.1f}};
    auto shadeOf = [](Power c) {
        return [c](Color32 p) {
            auto in = [](std::uint8_t v, float channel) {
                float least = 0.9f * channel * 255 - 2;
                return v >= least && v <= least + 0.1f * 255 + 4;
            };
            return in(p.r, c.r) && in(p.g, c.g) && in(p.b, c.b);
        };
    };
    // The stick's knob at the bottom left: light over the dark street.
    auto light = [](Color32 p) { return std::min({p.r, p.g, p.b}) > 110; };
    struct Shot {
        const fs::path& file;
        bool hud;
    };
    for (const Shot& shot : {Shot{menu, false}, Shot{mission, true}}) {
        SCOPED_TRACE(shot.file.filename().string());
        Picture picture = loadPng(shot.file);
        ASSERT_EQ(picture.width, 1280);
        for (int i = 0; i < 5; ++i) {
            const int top = 288 + 72 * i + 3, area = (150 - 6) * (64 - 6);
            const int shaded = picture.count(1128, top, 1272, top + 58, shadeOf(powers[i]));
            if (shot.hud)
                EXPECT_GT(shaded, area * 7 / 10) << "power " << i;
            else
                EXPECT_LT(shaded, area / 5) << "power " << i;
        }
        const int knob = picture.count(130, 530, 190, 590, light);
        // The knob over its panel is light from its top to its bottom; a zebra crossing's bars under
        // the same corner of the menu's view are light too, but with dark road between them.
        int lightColumns = 0;
        for (int x = 130; x < 190; ++x) lightColumns += picture.count(x, 530, x + 1, 590, light) == 60 ? 1 : 0;
        if (shot.hud) {
            EXPECT_GT(knob, 1000);
            EXPECT_GT(lightColumns, 50);
        } else {
            EXPECT_EQ(lightColumns, 0);
        }
    }
}

TEST_F(ScreenshotTest, NamesAndFoldersThatCannotTakeAPictureAreRefused) {
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char* message;
    };
    fs::path script = m_dir / "bad.txt";
    binary_run::writeFile(script, "screenshot picture.jpg\n");
    fs::path missingFolder = m_dir / "no" / "such" / "x.png";
    fs::path partOfScript = m_dir / "mid.txt";
    binary_run::writeFile(partOfScript, "frames 2\nscreenshot " + missingFolder.string() + "\n");
    fs::path hugeScreen = m_dir / "huge.txt";
    binary_run::writeFile(hugeScreen, "screen 65536 65536\nscreenshot " + (m_dir / "huge.png").string() + "\n");
    const Case cases[] = {
        {{"--headless", "--frames", "1", "--screenshot", "picture.jpg"}, 2, "is not a .png file name"},
        {{"--headless", "--frames", "1", "--screenshot", missingFolder.string()}, 1, "no folder"},
        {{"--headless", "--script", script.string()}, 2, "line 1: 'picture.jpg' is not a .png file name"},
        {{"--headless", "--script", partOfScript.string()}, 1, "line 2: screenshot"},
        {{"--headless", "--window", "640by360"}, 2, "is not a window size"},
        {{"--headless", "--window", "0x360"}, 2, "is not a window size"},
        // Sizes are checked before anything is drawn or read back (17 GB for 65536²).
        {{"--headless", "--frames", "1", "--window", "16384x16384", "--screenshot", (m_dir / "huge.png").string()}, 2,
         "at most 4096 pixels a side"},
        {{"--headless", "--script", hugeScreen.string()}, 1, "line 2: screenshot"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--data-dir", (m_dir / "data").string()});
        auto r = binary_run::run(m_dir, args);
        EXPECT_EQ(r.exitCode, c.exitCode) << binary_run::describe(r);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << binary_run::describe(r);
    }
    EXPECT_FALSE(fs::exists(missingFolder));
    EXPECT_FALSE(fs::exists(m_dir / "huge.png"));
}

}  // namespace

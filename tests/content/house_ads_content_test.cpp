// The house-ad placements as the main scene carries them: each holder drives
// the placement below it, the picture's button taps it, and with two remote
// pictures the menu shows both (the second arrives after the menu was
// enabled) and the game-over page one of them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/scenes.h"
#include "engine/device/application.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "kits/backend/backend.h"
#include "services/ad_controller.h"
#include "services/ad_place_holder_tzr.h"
#include "services/portraite_ad_placement_tzr.h"
#include "tests/support/house_ad_pictures.h"
#include "tests/support/engine_test.h"

namespace {

using Type = AdPlacementType_Tzr;

// The path names the holder object. Its picture and surround are reached by appending "/Ad" and
// "/Frame", so a holder without those two children fails in object().
struct Placement {
    const char* path;
    Type type;
};
// The game-over entry is Random, which is why the second test accepts either remote picture there
// but a fixed one on each side of the menu.
const Placement kPlacements[] = {
    {"Canvas/MenuPage/HouseAdLeft", Type::Left},
    {"Canvas/MenuPage/HouseAdRight", Type::Right},
    {"Canvas/GameOverPage/HouseAd", Type::Random},
};

// Replaces the application's URL opener for the life of each test, so a tap ends up as an entry in
// the opened list.
class HouseAdsContentTest : public testing_support::EngineTest {
protected:
    // The lambda holds this fixture's pointer, so the destructor has to take the opener away
    // again; otherwise a later call would write into a destroyed list.
    HouseAdsContentTest() {
        engine::Application::setUrlOpener([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
    }
    ~HouseAdsContentTest() override { engine::Application::setUrlOpener(nullptr); }

    /// A run from the loading scene to the menu, with `values` as the remote configuration.
    void runToMenu(std::map<std::string, std::string> values) {
        // The values are handed over before scene 0 loads, so they are in place when the objects
        // of the loading scene start up.
        kits::backend::BackendSetup setup;
        setup.defaults = std::move(values);
        kits::backend::Backend::configure(std::move(setup));
        world().scenes().setBuildList(content::buildList());
        ASSERT_TRUE(world().scenes().loadSceneNow(0));
        // Waits at most 300 frames, which is 5 seconds at 60 frames a second. The check after the
        // loop turns a load that never finishes into a failure instead of a hang.
        for (int i = 0; i < 300 && world().scenes().activeSceneName() != "Vantoro_scene"; ++i) step();
        ASSERT_EQ(world().scenes().activeSceneName(), "Vantoro_scene");
    }
    // The true argument lets find return objects on pages that are not shown, such as the
    // game-over page before a test activates it. The check is an EXPECT because an ASSERT cannot
    // be used in a function that returns a value.
    engine::GameObject& object(const std::string& path) {
        engine::GameObject* o = world().find(path, true);
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }
    engine::Image& image(const std::string& path) { return *object(path).getComponent<engine::Image>(); }
    std::vector<std::string> opened;
};

TEST_F(HouseAdsContentTest, EachHolderDrivesThePlacementBelowItAndThePictureTapsIt) {
    runToMenu({});
    // The page is shown first so that the third entry is checked in the same state as the two on
    // the menu.
    object("Canvas/GameOverPage").setActive(true);
    for (const Placement& p : kPlacements) {
        SCOPED_TRACE(p.path);
        std::string path = p.path;
        auto* holder = object(path).getComponent<AdPlaceHolder_Tzr>();
        ASSERT_NE(holder, nullptr);
        PortraiteAdPlacement_Tzr* placement = holder->myAdPlacement.get();
        ASSERT_NE(placement, nullptr);
        EXPECT_EQ(&placement->gameObject(), &object(path + "/Ad"));
        EXPECT_EQ(placement->thisAdType, p.type);
        EXPECT_EQ(placement->image(), &image(path + "/Ad"));
        EXPECT_EQ(placement->companion(), &image(path + "/Frame"));
        // No remote pictures: both elements stay see-through.
        EXPECT_FLOAT_EQ(image(path + "/Ad").color.a, 0);
        EXPECT_FLOAT_EQ(image(path + "/Frame").color.a, 0);

        // With no configuration there is no link to rely on, so the test sets one. The type's
        // number is part of it, so a button wired to another placement would open a different
        // address and fail.
        placement->linkTo = "https://example.com/" + std::to_string(int(p.type));
        image(path + "/Ad").sprite = engine::Sprite::whole(std::make_shared<engine::Texture2D>(2, 2));
        // Emptied for each placement, so the comparison below demands exactly one opened address
        // from this one click.
        opened.clear();
        EXPECT_TRUE(object(path + "/Ad").getComponent<engine::Button>()->click());
        EXPECT_EQ(opened, std::vector<std::string>{placement->linkTo});
    }
}

TEST_F(HouseAdsContentTest, TwoRemotePicturesShowOnTheMenuAndOneOnTheGameOverPage) {
    runToMenu({{"StrImg1", test_pictures::png3x2()},
               {"StrImg2", test_pictures::jpeg5x4()},
               {"PLCL", "https://example.com/left"},
               {"PRICL", "market://details?id=com.example.right"}});
    ASSERT_TRUE(AdController::StrImgSprite1.get());
    advance(1.5);  // image 2 is built half a second after image 1, after the menu was enabled
    ASSERT_TRUE(AdController::StrImgSprite2.get());
    struct Shown {
        const char* path;
        // Points at the controller's own sprite slot, so the comparison reads what the slot holds
        // at that moment.
        const std::shared_ptr<const engine::Sprite>* sprite;
        const char* link;
    };
    const Shown menu[] = {
        {"Canvas/MenuPage/HouseAdLeft", &AdController::StrImgSprite1.get(), "https://example.com/left"},
        {"Canvas/MenuPage/HouseAdRight", &AdController::StrImgSprite2.get(), "market://details?id=com.example.right"},
    };
    for (const Shown& s : menu) {
        SCOPED_TRACE(s.path);
        std::string path = s.path;
        // Compares shared pointers: the placement must show the very Sprite object the controller
        // built, not a copy with the same pixels.
        EXPECT_EQ(image(path + "/Ad").sprite, *s.sprite);
        EXPECT_FLOAT_EQ(image(path + "/Ad").color.a, 1);
        EXPECT_FLOAT_EQ(image(path + "/Frame").color.a, 1);
        opened.clear();
        object(path + "/Ad").getComponent<engine::Button>()->click();
        EXPECT_EQ(opened, std::vector<std::string>{s.link});
    }

    object("Canvas/GameOverPage").setActive(true);
    const auto& shown = image("Canvas/GameOverPage/HouseAd/Ad").sprite;
    ASSERT_TRUE(shown);
    // The Random placement may take either picture, but link and picture must belong together: if
    // the first sprite is shown, linkTo has to be the left address, otherwise the right one.
    bool left = shown == AdController::StrImgSprite1.get();
    EXPECT_TRUE(left || shown == AdController::StrImgSprite2.get());
    EXPECT_EQ(object("Canvas/GameOverPage/HouseAd/Ad").getComponent<PortraiteAdPlacement_Tzr>()->linkTo,
              left ? "https://example.com/left" : "market://details?id=com.example.right");
    EXPECT_FLOAT_EQ(image("Canvas/GameOverPage/HouseAd/Frame").color.a, 1);
}

}  // namespace

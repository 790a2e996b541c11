/*
 * Runs the start-up path from the loading scene to the main scene, frame by frame, and checks what
 * the player sees and what survives the switch. The base fixture loads scene 0 of a build list,
 * steps until the ad manager wakes and the load begins, then records the bar's fill until the
 * active scene changes. One derived fixture swaps in a main scene with a known number of
 * preparation steps, which makes the fill predictable. The other points the content at a temporary
 * directory with a damaged layout file and expects one error line and an otherwise empty scene.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "content/embedded_files.h"
#include "content/scenes.h"
#include "engine/ui/image.h"
#include "progression/loading_kv.h"
#include "services/ad_controller.h"
#include "services/ad_requests.h"
#include "tests/support/content_to_come.h"
#include "tests/support/engine_test.h"

namespace {

namespace fs = std::filesystem;

// The helpers have an order: stepToLoadStart() must come before fillsUntilSwitch(), which records
// from the current frame onwards.
class LoadingSceneTest : public testing_support::EngineTest {
protected:
    void SetUp() override { useBuildList(content::buildList()); }

    // Scene 0 is loaded at once, so the list given here must have the loading scene first. Derived
    // fixtures call this with their own list.
    void useBuildList(std::vector<engine::SceneDefinition> scenes) {
        world().scenes().setBuildList(std::move(scenes));
        ASSERT_TRUE(world().scenes().loadSceneNow(0));
    }

    // The true argument also finds inactive objects; without it the sleeping ad manager could not
    // be looked up.
    engine::GameObject* object(const char* path) { return world().find(path, true); }
    engine::Image* bar() { return object("LoadingCanvas/LoadingBar")->getComponent<engine::Image>(); }
    std::string sceneName() { return world().scenes().activeSceneName(); }

    // Steps to the frame on which the ad manager wakes and the load starts.
    void stepToLoadStart() {
        // Gives up after 60 frames, one second, well past the tenth of a second the ad manager
        // sleeps. Waking and the start of the load fall on the same frame, so loading() is
        // asserted without another step.
        for (int i = 0; i < 60 && !object("AdManager")->activeSelf(); ++i) step();
        ASSERT_TRUE(object("AdManager")->activeSelf());
        ASSERT_TRUE(world().scenes().loading());
    }

    // Steps until the main scene is active; returns the fill seen at the end
    // of every frame that still showed the loading scene, from the current one.
    std::vector<float> fillsUntilSwitch() {
        // The first entry is the fill before any step, so fills[n] is the bar after n further
        // frames.
        std::vector<float> fills{bar()->fillAmount()};
        for (int i = 0; i < 120; ++i) {
            step();
            // The scene name is tested before the bar is read, so the frame that makes the switch
            // adds no entry and the last one belongs to the loading scene.
            if (sceneName() != content::kLoadingSceneName) return fills;
            fills.push_back(bar()->fillAmount());
        }
        // ADD_FAILURE is used because the function returns a value; the fills gathered so far are
        // still handed back.
        ADD_FAILURE() << "the main scene never became active";
        return fills;
    }

    // Counts roots of one name, which shows a second overlay that a lookup by path would hide by
    // returning just one object.
    int rootsNamed(const std::string& name) {
        int n = 0;
        for (engine::GameObject* root : world().roots()) n += root->name() == name;
        return n;
    }

    std::vector<std::string> rootNames() {
        std::vector<std::string> names;
        for (engine::GameObject* root : world().roots()) names.push_back(root->name());
        return names;
    }

    /// The service controller's start-up diagnostics and the menu's wait line, which
    /// are error lines by design, and lines about templates not in the content yet.
    static bool isStartUpLine(const engine::LogLine& line) {
        // Compared as whole lines, so a longer message that merely contains one of these texts
        // still counts as an error.
        static const std::vector<std::string> startUp = {"database saved..!", "RemoteConfig done..!",
                                                         "Activating the fetched remote values", "prostarts"};
        return std::find(startUp.begin(), startUp.end(), line.text) != startUp.end() ||
               testing_support::isExpectedMainSceneLine(line.text);
    }
    /// Error lines other than the service controller's start-up diagnostics, the
    /// menu's wait line and lines about content still to come.
    int errorLines() {
        int n = 0;
        for (const auto& line : log.lines()) n += line.level == engine::LogLevel::Error && !isStartUpLine(line);
        return n;
    }
};

TEST_F(LoadingSceneTest, BuildListHoldsTheLoadingSceneThenTheMainScene) {
    const auto& list = world().scenes().buildList();
    // Asserted before list[0] and list[1] are read.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].name, content::kLoadingSceneName);
    EXPECT_EQ(list[1].name, "Vantoro_scene");
    EXPECT_EQ(world().scenes().indexOf("Vantoro_scene"), 1);
    EXPECT_EQ(world().scenes().activeSceneIndex(), 0);
}

TEST_F(LoadingSceneTest, LoadingSceneHoldsTheScreenAndTheSleepingAdManager) {
    engine::GameObject* canvas = object("LoadingCanvas");
    ASSERT_NE(canvas, nullptr);
    auto* screen = canvas->getComponent<Loading_kv>();
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(canvas->activeInHierarchy());
    for (const char* child : {"LoadingCanvas/Background", "LoadingCanvas/LoadingBar", "LoadingCanvas/Spinner"})
        EXPECT_NE(object(child), nullptr) << child;

    engine::Image* filler = bar();
    ASSERT_NE(filler, nullptr);
    // The screen must refer to the very Image that is in the scene, since that is the bar the
    // tests read.
    EXPECT_EQ(screen->filler.get(), filler);
    EXPECT_EQ(filler->type, engine::Image::Type::Filled);
    EXPECT_FLOAT_EQ(filler->fillAmount(), 0);
    EXPECT_NE(object("LoadingCanvas/Spinner")->getComponent<Loading>(), nullptr);
    EXPECT_NE(object("LoadingCanvas/Spinner")->getComponent<engine::Image>(), nullptr);

    engine::GameObject* adManager = object("AdManager");
    ASSERT_NE(adManager, nullptr);
    EXPECT_EQ(screen->AdManagerObj.get(), adManager);
    EXPECT_FALSE(adManager->activeSelf());
    auto* controller = adManager->getComponent<AdController>();
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->FBAdsGameObject.get(), object("AdManager/FBAds"));
    EXPECT_FALSE(object("AdManager/FBAds")->activeSelf());
    // Asleep, so not yet created as the service controller.
    EXPECT_EQ(AdController::instance->get(), nullptr);
    // Null as well, although the canvas is active: no frame has run yet, and the next test shows
    // the screen publishing itself on the first step.
    EXPECT_EQ(Loading_kv::mee->get(), nullptr);
}

TEST_F(LoadingSceneTest, AdManagerWakesOnTheFrameOneTenthOfASecondAfterTheScreenStarts) {
    engine::GameObject* canvas = object("LoadingCanvas");
    engine::GameObject* adManager = object("AdManager");
    auto* controller = adManager->getComponent<AdController>();

    // The delay is counted from this frame, not from the loading of the scene.
    step();  // frame 1: the screen starts, at 1/60 s
    EXPECT_EQ(Loading_kv::mee->get(), canvas->getComponent<Loading_kv>());
    EXPECT_TRUE(canvas->persistent());
    // Frames 2..6 end before 0.1 s has passed since then.
    for (int frame = 2; frame <= 6; ++frame) {
        step();
        EXPECT_FALSE(adManager->activeSelf()) << "frame " << frame;
        EXPECT_FALSE(world().scenes().loading()) << "frame " << frame;
    }
    // Frame 7 ends at 7/60 s, which is 6/60 = 0.1 s after the screen started at 1/60 s. Frame 6
    // was only 5/60, about 0.083 s, after it.
    step();  // frame 7
    EXPECT_TRUE(adManager->activeInHierarchy());
    EXPECT_EQ(AdController::instance->get(), controller);
    EXPECT_TRUE(adManager->persistent());
    EXPECT_FALSE(object("AdManager/FBAds")->activeSelf());
    EXPECT_TRUE(world().scenes().loading());
    EXPECT_EQ(sceneName(), content::kLoadingSceneName);
}

TEST_F(LoadingSceneTest, MainSceneLoadsOverSeveralFramesUnderTheSurvivingOverlay) {
    // The pointers are taken before the load so that the checks after it can tell the same objects
    // from new ones of the same name.
    engine::GameObject* canvas = object("LoadingCanvas");
    engine::GameObject* adManager = object("AdManager");
    auto* screen = canvas->getComponent<Loading_kv>();
    auto* controller = adManager->getComponent<AdController>();

    stepToLoadStart();
    std::vector<float> fills = fillsUntilSwitch();
    EXPECT_GE(fills.size(), static_cast<std::size_t>(engine::Scenes::kMinimumLoadFrames)) << "not a real asynchronous load";
    for (std::size_t i = 1; i < fills.size(); ++i) EXPECT_GE(fills[i], fills[i - 1]) << "frame " << i;
    // Needed next to the loop above, which a bar standing still would also pass.
    EXPECT_GT(fills.back(), fills.front()) << "the bar never moved";

    EXPECT_EQ(sceneName(), "Vantoro_scene");
    EXPECT_NE(object("Main Camera"), nullptr);
    EXPECT_NE(object("Canvas/MenuPage"), nullptr);
    // The very same overlay and controller, still shown, still published.
    EXPECT_EQ(object("LoadingCanvas"), canvas);
    EXPECT_TRUE(canvas->activeInHierarchy());
    EXPECT_EQ(Loading_kv::mee->get(), screen);
    EXPECT_EQ(object("AdManager"), adManager);
    EXPECT_TRUE(adManager->activeInHierarchy());
    EXPECT_EQ(AdController::instance->get(), controller);
    // The identity checks above would not notice an extra copy beside the original, so the roots
    // are counted too.
    EXPECT_EQ(rootsNamed("LoadingCanvas"), 1);
    EXPECT_EQ(rootsNamed("AdManager"), 1);

    // After the switch the bar keeps its last value.
    float last = bar()->fillAmount();
    // Half a second in the main scene gives anything that still drives the bar time to move it.
    advance(0.5);
    EXPECT_FLOAT_EQ(bar()->fillAmount(), last);

    // With the compiled-in live settings nothing asks for an ad.
    EXPECT_TRUE(AdRequests::recent().empty());
    EXPECT_EQ(errorLines(), 0);
    EXPECT_FALSE(log.contains("already..!"));
}

TEST_F(LoadingSceneTest, ReloadingTheMainSceneKeepsOneOverlay) {
    stepToLoadStart();
    fillsUntilSwitch();
    Loading_kv* screen = Loading_kv::mee->get();
    AdController* controller = AdController::instance->get();

    // Asks for the main scene while it is already active, so its objects are built a second time
    // while the persistent roots stay.
    ASSERT_NE(engine::Scenes::LoadSceneAsync("Vantoro_scene"), nullptr);
    advance(0.5);
    EXPECT_EQ(sceneName(), "Vantoro_scene");
    EXPECT_EQ(rootsNamed("LoadingCanvas"), 1);
    EXPECT_EQ(rootsNamed("AdManager"), 1);
    // Exactly one camera: the earlier scene's objects are gone and the new ones are there.
    EXPECT_EQ(rootsNamed("Main Camera"), 1);
    EXPECT_EQ(Loading_kv::mee->get(), screen);
    EXPECT_EQ(AdController::instance->get(), controller);
    EXPECT_FALSE(log.contains("already..!"));
}

// A stand-in main scene with six preparation steps, so the progress of the
// load (0.9 * steps done / 6) passes 0.45 and the bar's steps are visible.
class ControlledLoadTest : public LoadingSceneTest {
protected:
    static constexpr int kSteps = 6;
    // Does not call the base SetUp, which would load the real build list first. The first entry is
    // still the real loading scene, and only the main scene behind it is replaced.
    void SetUp() override {
        engine::SceneDefinition main;
        main.name = content::kMainSceneName;
        // Six steps that do nothing; only their number matters to the progress of the load.
        main.preparation = [] { return std::vector<std::function<void()>>(kSteps, [] {}); };
        // The marker is the one object of this scene, so finding it later proves that build ran.
        main.build = [] { engine::GameObject::create("Marker"); };
        useBuildList({content::buildList()[0], std::move(main)});
    }
};

TEST_F(ControlledLoadTest, BarShowsProgressOverNineTenthsAndIsFullBeforeTheSwitch) {
    stepToLoadStart();
    std::vector<float> fills = fillsUntilSwitch();
    ASSERT_GE(fills.size(), static_cast<std::size_t>(kSteps));
    for (int done = 0; done < kSteps; ++done) {
        // The bar shows progress divided by 0.9, so the fill is the share of steps done: after 3
        // of 6 steps the progress is 0.45 and the fill 0.5. Indexing fills by the step count also
        // requires one step per frame, beginning with none done.
        float progress = 0.9f * static_cast<float>(done) / kSteps;
        EXPECT_NEAR(fills[done], progress / 0.9f, 1e-5) << "after " << done << " steps, progress " << progress;
    }
    EXPECT_NEAR(fills[3], 0.5f, 1e-5) << "progress 0.45 is a half-full bar";
    // Progress reaches 0.9 when the loading proper is over; the bar must show
    // that before the main scene replaces the loading scene.
    EXPECT_FLOAT_EQ(fills.back(), 1.0f) << "last fill before the switch";
    EXPECT_NE(object("Marker"), nullptr);
}

// A broken layout file must leave a main scene that is empty but loaded.
struct BrokenLayout {
    // Becomes part of the temporary directory's name and of the test's name, where GoogleTest
    // accepts only letters, digits and underscores.
    const char* name;
    std::optional<std::string> json;  ///< nullopt: no file at all
    // Fragments that must all occur in the same error line, in any order.
    std::vector<std::string> errorNames;
};

// GoogleTest finds this function through the argument's type and prints the case by its name;
// without it a failure would show the struct's raw bytes.
void PrintTo(const BrokenLayout& c, std::ostream* os) { *os << c.name; }

// Runs the ordinary start-up against a data directory that holds just the loading scene and, where
// the case has one, the damaged main layout.
class BrokenLayoutTest : public LoadingSceneTest, public ::testing::WithParamInterface<BrokenLayout> {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() /
                ("vantoro-layout-" + std::string(GetParam().name) + "-" + std::to_string(::getpid()));
        // Clears what an earlier run may have left, so the case without a file really has none.
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        // The stream is a temporary that closes at the end of the statement, so the text is on
        // disk before any scene is loaded. An empty string still creates a file, which sets the
        // empty case apart from the missing one.
        if (GetParam().json) std::ofstream(m_dir / "vantoro_scene.json") << *GetParam().json;
        // The loading scene is content too; only the main scene's file is broken here.
        for (const content::EmbeddedFile& f : content::embeddedFiles())
            if (std::string_view(f.path) == "loading_scene.json")
                std::ofstream(m_dir / "loading_scene.json", std::ios::binary) << f.text();
        // Has to come before the base SetUp, because that already loads scene 0 from the content.
        content::setDataDir(m_dir);
        LoadingSceneTest::SetUp();
    }
    void TearDown() override {
        // With an error code remove_all reports a failed removal without throwing, so cleaning up
        // cannot turn a passed case into a failed one.
        std::error_code ignored;
        fs::remove_all(m_dir, ignored);
    }
    fs::path m_dir;
};

TEST_P(BrokenLayoutTest, GivesAnErrorLineAndAnEmptyMainScene) {
    // A damaged layout must not raise an exception anywhere from the start of the load to the
    // first step after the switch.
    EXPECT_NO_THROW({
        stepToLoadStart();
        fillsUntilSwitch();
        step();
    });
    EXPECT_EQ(sceneName(), "Vantoro_scene");
    // Only the two roots carried over from the loading scene may remain, in this order. An object
    // built from the valid part of a file, such as "A" in the numberName case, would show up here.
    EXPECT_EQ(rootNames(), (std::vector<std::string>{"LoadingCanvas", "AdManager"}));
    // Exactly one line, so a layout with an error is reported once and not again by a later stage.
    ASSERT_EQ(errorLines(), 1);
    for (const auto& line : log.lines()) {
        // Passes over the same lines that errorLines() leaves out, so the one that remains is the
        // layout's error.
        if (line.level != engine::LogLevel::Error || isStartUpLine(line)) continue;
        for (const auto& fragment : GetParam().errorNames)
            EXPECT_NE(line.text.find(fragment), std::string::npos) << line.text;
        EXPECT_NE(line.text.find("starts empty"), std::string::npos) << line.text;
    }
}

// The cases go from the file as a whole down to single fields, including a wrong scale on a nested
// child. The function at the end names each test after its case, so a failure reads as
// Layouts/BrokenLayoutTest with the case's name instead of a number.
INSTANTIATE_TEST_SUITE_P(
    Layouts, BrokenLayoutTest,
    ::testing::Values(
        BrokenLayout{"missing", std::nullopt, {"Cannot read", "vantoro_scene.json"}},
        BrokenLayout{"empty", "", {"vantoro_scene.json"}},
        BrokenLayout{"truncated", R"({"objects": [ {"name": "Main Camera")", {"vantoro_scene.json", "not a JSON object"}},
        BrokenLayout{"list", "[1, 2]", {"vantoro_scene.json", "not a JSON object"}},
        BrokenLayout{"objectsNotList", R"({"objects": 5})", {"vantoro_scene.json", "objects must be a list"}},
        BrokenLayout{"noName", R"({"objects": [{"position": [0, 0, 0]}]})", {"objects[0]", "needs a text 'name'"}},
        BrokenLayout{"numberName", R"({"objects": [{"name": "A"}, {"name": 7}]})", {"objects[1]", "'name'"}},
        BrokenLayout{"shortPosition", R"({"objects": [{"name": "A", "position": [0, 1]}]})",
                     {"'position' must be three numbers"}},
        BrokenLayout{"textRotation", R"({"objects": [{"name": "A", "rotation": [0, "up", 0]}]})",
                     {"'rotation'"}},
        BrokenLayout{"deepScale",
                     R"({"objects": [{"name": "A", "children": [{"name": "B", "scale": 2}]}]})",
                     {"'scale'"}},
        BrokenLayout{"childrenNotList", R"({"objects": [{"name": "A", "children": {"name": "B"}}]})",
                     {"objects[0].children", "must be a list"}},
        // Flags of the wrong type must be caught by the check, not by the build.
        BrokenLayout{"textActive", R"({"objects": [{"name": "A", "active": "no"}]})", {"objects[0]", "'active'"}},
        BrokenLayout{"numberUi", R"({"objects": [{"name": "A", "ui": 1}]})", {"objects[0]", "'ui'"}}),
    [](const ::testing::TestParamInfo<BrokenLayout>& info) { return std::string(info.param.name); });

}  // namespace

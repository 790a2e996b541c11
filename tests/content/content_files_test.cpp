/*
 * Checks the path from content files to objects in the world: reading a file, parsing it,
 * expanding the templates it places, and building the packed result. The first fixture works on
 * the shipped content and compares the embedded copies with the source tree. The second points the
 * loader at a temporary folder, where each test writes its own files before loading them. Loading
 * and building are separate steps, and many mistakes surface as error lines in the log while the
 * rest is still built, so the tests read both the returned error and the log.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <span>

#include <filesystem>
#include <fstream>
#include <set>

#include <nlohmann/json.hpp>

#include "content/content_files.h"
#include "engine/render/gltf_loader.h"
#include "content/embedded_files.h"
#include "content/library.h"
#include "content/packer.h"
#include "engine/core/template.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "progression/loading_kv.h"
#include "tests/support/content_to_come.h"
#include "tests/support/engine_test.h"

namespace {

namespace fs = std::filesystem;

// Error lines other than those a clean main scene shows by design (a toast off
// Android is one: the daily popup announces its day when it is built).
int errorLinesBesidesPendingBehaviours(const engine::LogCapture& log) {
    // Two kinds of error line are let through, toast lines by their prefix and those the shared
    // helper expects of the main scene; any other error counts.
    int n = 0;
    for (const auto& line : log.lines())
        n += line.level == engine::LogLevel::Error && !line.text.starts_with("Toast=") &&
             !testing_support::isExpectedMainSceneLine(line.text);
    return n;
}

// Adds nothing to the engine fixture; it gives these tests a suite name of their own, apart from
// those using a temporary folder.
class ContentFilesTest : public testing_support::EngineTest {};

// Compares names and bytes, since an embedded file can have the right name and still hold old
// text.
TEST_F(ContentFilesTest, TheBinaryCarriesEveryContentFileOfTheSourceTree) {
    // Both sets hold paths relative to the content root with forward slashes, the form they need
    // to compare equal.
    std::set<std::string> source, embedded;
    for (const auto& entry : fs::recursive_directory_iterator(VANTORO_SOURCE_CONTENT_DIR))
        if (entry.is_regular_file() && (entry.path().extension() == ".json" || entry.path().extension() == ".glb"))
            source.insert(entry.path().lexically_relative(VANTORO_SOURCE_CONTENT_DIR).generic_string());
    for (const content::EmbeddedFile& f : content::embeddedFiles()) {
        embedded.insert(f.path);
        // Opened in binary mode so the bytes, including those of the .glb models, are compared
        // unchanged.
        std::ifstream in(fs::path(VANTORO_SOURCE_CONTENT_DIR) / f.path, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(bytes, f.text()) << f.path << " is stale in the binary";
    }
    // Equality works in both directions: it catches a source file that wasn't embedded and an
    // embedded file whose source has been deleted.
    EXPECT_EQ(source, embedded);
    EXPECT_TRUE(embedded.count("loading_scene.json"));
    EXPECT_TRUE(embedded.count("vantoro_scene.json"));
}

// Every file is valid JSON; every object tree packs and builds without one error line.
TEST_F(ContentFilesTest, EveryContentFileLoadsAndBuildsCleanly) {
    for (const std::string& file : content::contentFiles()) {
        std::string text, error;
        ASSERT_TRUE(content::readContentFile(file, text, error)) << error;
        // Models are binary and go through the glTF loader alone; the JSON steps below would
        // reject them.
        if (file.ends_with(".glb")) {
            auto model = engine::loadGltf(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), file);
            ASSERT_TRUE(model) << model.error;
            // The message after the check is evaluated only when the check fails, so front() is
            // never called on an empty list.
            EXPECT_TRUE(model.model.warnings.empty()) << file << ": " << model.model.warnings.front();
            continue;
        }
        // With exceptions turned off, a parse error yields a discarded value, which the next line
        // turns into a failure that names the file.
        auto document = nlohmann::json::parse(text, nullptr, false);
        ASSERT_FALSE(document.is_discarded()) << file << " is not JSON";
        // Templates are loaded by bare name: "templates/city.json" becomes "city". They go first
        // because they hold an "objects" list too and would otherwise be loaded as scenes.
        if (file.starts_with("templates/")) {
            std::string name = fs::path(file).stem().string();
            auto made = content::loadTemplate(name, error);
            ASSERT_NE(made, nullptr) << error;
            engine::instantiate(*made);
        } else if (document.contains("objects")) {
            auto tree = content::loadTree(file, error);
            ASSERT_NE(tree, nullptr) << error;
            engine::buildPacked(*tree);
        }
        EXPECT_EQ(errorLinesBesidesPendingBehaviours(log), 0) << file << ": " << (log.lines().empty() ? "" : log.lines().back().text);
        // Emptied after each file so that an error is blamed on the file that caused it.
        log.clear();
    }
}

TEST_F(ContentFilesTest, PathsOutsideTheContentFolderAreRefused) {
    std::string text, error;
    // Covers a climb out of the folder, an absolute path, a climb hidden behind a valid subfolder,
    // an empty name and a backslash.
    for (const char* bad : {"../CMakeLists.txt", "/etc/passwd", "templates/../../x.json", "", "a\\b.json"}) {
        EXPECT_FALSE(content::readContentFile(bad, text, error)) << bad;
        EXPECT_NE(error.find("Cannot read"), std::string::npos) << error;
    }
    // From the templates folder this name would lead to the main scene, which does exist, so the
    // refusal must come from the path and not from a failed lookup.
    EXPECT_EQ(content::loadTemplate("../vantoro_scene", error), nullptr);
}

// A --content folder with templates and deliberate mistakes.
class ContentFolderTest : public testing_support::EngineTest {
protected:
    // The process id and test name give each test its own folder, so test processes running side
    // by side don't overwrite each other's files. Leftovers under the same name are removed before
    // the loader is pointed there.
    ContentFolderTest() {
        m_dir = fs::temp_directory_path() / ("vantoro-content-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "templates");
        content::setDataDir(m_dir);
    }
    // Uses the overload that reports through an error code, because an exception leaving a
    // destructor would end the whole test program.
    ~ContentFolderTest() override {
        std::error_code ignored;
        fs::remove_all(m_dir, ignored);
    }
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // the next load. An existing file is replaced, and folders are not created.
    void write(const std::string& file, const std::string& text) { std::ofstream(m_dir / file) << text; }
    // Keeps the order in which the lines were logged, which one test compares exactly.
    std::vector<std::string> errors() const {
        std::vector<std::string> out;
        for (const auto& line : log.lines())
            if (line.level == engine::LogLevel::Error) out.push_back(line.text);
        return out;
    }
    fs::path m_dir;
};

// Covers a template inside a template and two references: one within a template, and one to an
// object that comes later in the scene.
TEST_F(ContentFolderTest, ScenesPlaceTemplatesAndReferencesResolveInAnyOrder) {
    write("templates/bar.json", R"({"objects": [
        {"name": "Bar", "ui": true, "components": [
            {"class": "RectTransform", "fields": {"sizeDelta": [300, 20]}},
            {"class": "Image", "fields": {"type": "Filled", "fillAmount": 0.5}}]}]})");
    // The filler path starts with the template's own root name, Screen. The scene places it as
    // Overlay, and the reference must still reach the Fill below it.
    write("templates/screen.json", R"({"objects": [
        {"name": "Screen", "ui": true,
         "components": [{"class": "Loading_kv", "fields": {"filler": "Screen/Fill"}}],
         "children": [{"template": "bar", "name": "Fill"}]}]})");
    // The Play button is listed before the Overlay it targets, so its reference can't be resolved
    // at the moment it is read.
    write("scene.json", R"({"objects": [
        {"name": "Menu", "ui": true, "children": [
            {"name": "Play", "ui": true, "components": [{"class": "Button", "fields": {"onClick": [
                {"target": "Overlay:Loading_kv", "operation": "hideLoading"}]}}]}]},
        {"template": "screen", "name": "Overlay", "position": [0, 5, 0], "tag": "Overlay"}]})");
    std::string error;
    auto tree = content::loadTree("scene.json", error);
    ASSERT_NE(tree, nullptr) << error;
    engine::buildPacked(*tree);
    EXPECT_TRUE(errors().empty()) << errors().front();

    engine::GameObject* overlay = world().find("Overlay", true);
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->tag(), "Overlay");
    EXPECT_EQ(overlay->transform().localPosition(), (engine::Vector3{0, 5, 0}));
    auto* screen = overlay->getComponent<Loading_kv>();
    engine::GameObject* fill = world().find("Overlay/Fill", true);
    ASSERT_NE(fill, nullptr);
    // The reference must hold the very component of the placed Fill, not just an equal one; the
    // fill amount and size then show that the inner template's fields arrived.
    EXPECT_EQ(screen->filler.get(), fill->getComponent<engine::Image>());
    EXPECT_FLOAT_EQ(screen->filler->fillAmount(), 0.5f);
    EXPECT_EQ(static_cast<engine::RectTransform&>(fill->transform()).sizeDelta(), (engine::Vector2{300, 20}));
    auto* play = world().find("Menu/Play", true)->getComponent<engine::Button>();
    // Asserted rather than expected, because the next line reads the first entry.
    ASSERT_EQ(play->onClick.size(), 1u);
    EXPECT_EQ(play->onClick[0].target.get(), screen) << "a reference to an object built later in the file";

    // Templates are assets by name once loaded.
    EXPECT_NE(engine::AssetTable::global().find<engine::Template>("screen"), nullptr);
}

TEST_F(ContentFolderTest, BadContentNamesFileObjectPathAndFieldAndTheRestIsBuilt) {
    // Places itself directly, which would expand without end if it weren't detected.
    write("templates/loop.json", R"({"objects": [{"name": "Loop", "children": [{"template": "loop"}]}]})");
    write("scene.json", R"({"objects": [
        {"name": "A", "children": [{"name": "B", "components": [
            {"class": "Sparkle"},
            {"class": "Image", "fields": {"colour": [1, 0, 0], "fillAmount": "full", "type": "Filled"}},
            {"class": "Loading_kv", "fields": {"filler": "A/Nowhere", "AdManagerObj": "A"}}]}]},
        {"template": "ghost", "name": "G"},
        {"template": "loop"},
        {"name": "C", "colour": 3}]})");
    std::string error;
    auto tree = content::loadTree("scene.json", error);
    ASSERT_NE(tree, nullptr) << error;
    engine::buildPacked(*tree);
    // One line per mistake in the order reported. The unresolved reference comes last although A
    // is first in the scene, while unknown classes, fields and keys and failed templates come
    // before it.
    std::vector<std::string> expected = {
        "scene.json: A/B: unknown component Sparkle",
        "scene.json: A/B: Image.colour: unknown field",
        "scene.json: A/B: Image.fillAmount expects float, got 'full'",
        "scene.json: G: template ghost: Cannot read " + (m_dir / "templates/ghost.json").string(),
        "templates/loop.json: Loop/loop: template loop places itself",
        "scene.json: C: unknown key 'colour'",
        "scene.json: A/B: Loading_kv.filler names nothing: A/Nowhere",
    };
    // Compares the whole list, so an extra, repeated or reordered line fails as well.
    EXPECT_EQ(errors(), expected);
    // What could be built was built.
    engine::GameObject* b = world().find("A/B", true);
    ASSERT_NE(b, nullptr);
    // The wrong fields on the same component didn't keep the valid one from being applied.
    EXPECT_EQ(b->getComponent<engine::Image>()->type, engine::Image::Type::Filled);
    // A bare object name resolves to the object itself, even though the other reference of this
    // component failed.
    EXPECT_EQ(b->getComponent<Loading_kv>()->AdManagerObj.get(), world().find("A", true));
    // The placement whose template couldn't be read still leaves an object under its given name.
    EXPECT_NE(world().find("G", true), nullptr);
    EXPECT_NE(world().find("C", true), nullptr);
}

// A content folder is outside input: whatever it holds, a load ends with an
// error naming the file (and the place in it), never a crash, a hang or a
// machine out of memory.
TEST_F(ContentFolderTest, HostileFilesAreRefusedWithTheirPlace) {
    // Each level opens an object and a list, so the 16,000 levels nest about 32,000 deep, far past
    // the cap of 512 in the expected message.
    std::string deep;
    for (int i = 0; i < 16'000; ++i) deep += R"({"name": "N", "children": [)";
    for (int i = 0; i < 16'000; ++i) deep += "]}";
    write("deep.json", R"({"objects": [)" + deep + "]}");
    write("empty.json", "{}");
    // The reported position is the second comma on the third line: four spaces, then {"name": "A",
    // fill columns 1 to 17, which puts it in column 18.
    write("syntax.json", "{\n  \"objects\": [\n    {\"name\": \"A\",,}\n  ]\n}\n");
    // This device never reaches an end, so a loader that read until end of file would not return.
    fs::create_symlink("/dev/zero", m_dir / "zero.json");
    // Opening a pipe for reading normally blocks until a writer appears, and none ever does here,
    // so the file type must be checked without waiting on it.
    ASSERT_EQ(::mkfifo((m_dir / "fifo.json").c_str(), 0644), 0);
    fs::create_directories(m_dir / "folder.json");
    {
        std::ofstream big(m_dir / "big.json", std::ios::binary);
        // Seeking to the limit and writing one byte makes the file exactly one byte too large, the
        // smallest size that must be refused.
        big.seekp(static_cast<std::streamoff>(content::kMaxContentFileBytes));
        big.put(' ');  // sparse: costs no disk
    }
    // The fragments are searched for separately, so the full path or wording between them may
    // vary.
    struct Case {
        const char* file;
        std::vector<std::string> says;
    } cases[] = {
        {"deep.json", {"deep.json nests lists and objects more than 512 deep (at line 1, column "}},
        {"empty.json", {"empty.json: holds no \"objects\" list"}},
        {"syntax.json", {"syntax.json is not a JSON object: line 3, column 18: ", "syntax error"}},
        {"zero.json", {"zero.json", "is not a regular file"}},
        {"fifo.json", {"fifo.json", "is not a regular file"}},
        {"folder.json", {"folder.json", "is not a regular file"}},
        {"big.json", {"big.json", "is larger than 67108864 bytes"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::string error;
        // Each of these must fail the load as a whole with a null result, unlike the mistakes
        // inside a readable scene, which are only logged.
        EXPECT_EQ(content::loadTree(c.file, error), nullptr);
        for (const std::string& part : c.says) EXPECT_NE(error.find(part), std::string::npos) << error;
    }
}

TEST_F(ContentFolderTest, TemplatesPlacingTemplatesAreCappedInChainAndInObjectsBuilt) {
    // A chain of 300 templates, each placing the next.
    for (int i = 0; i < 300; ++i)
        write("templates/chain" + std::to_string(i) + ".json",
              R"({"objects": [{"name": "C", "children": [{"template": "chain)" + std::to_string(i + 1) + R"("}]}]})");
    // Ends the chain in a plain object, so its length is the only thing wrong with it.
    write("templates/chain300.json", R"({"objects": [{"name": "End"}]})");
    // Nine templates each placing the next ten times: 10^8 objects if built.
    for (int i = 0; i < 9; ++i) {
        // Builds the text of ten placements of the next template, with a comma before each but the
        // first.
        std::string children;
        for (int n = 0; n < 10; ++n) children += std::string(n ? ", " : "") + R"({"template": "fan)" + std::to_string(i + 1) + R"("})";
        write("templates/fan" + std::to_string(i) + ".json", R"({"objects": [{"name": "F", "children": [)" + children + "]}]}");
    }
    write("templates/fan9.json", R"({"objects": [{"name": "Leaf"}]})");
    // Two placements that break a cap and one that stays within both, to show that a refusal
    // doesn't spread to its neighbours.
    write("scene.json", R"({"objects": [{"template": "chain0"}, {"template": "fan0"}, {"template": "fan5"}]})");

    std::string error;
    auto tree = content::loadTree("scene.json", error);
    ASSERT_NE(tree, nullptr) << error;
    // Other error lines may appear too, so the loop only looks for one line of each kind.
    bool chainLine = false, fanLine = false;
    for (const std::string& line : errors()) {
        chainLine |= line.find("placed 200 templates deep (from chain0), more than 200") != std::string::npos;
        // Counting up from the leaf, fan9 is 1 object, fan8 11, fan7 111, and so on to fan4 with
        // 111,111. In fan3 the first child fits under 200,000 and the second brings the total to
        // about 222,000, hence children[1].
        fanLine |= line.starts_with("templates/fan2.json: F/fan3: template fan3: templates/fan3.json: objects[0].children[1] "
                                    "builds more than 200000 objects, with the templates it places");
    }
    EXPECT_TRUE(chainLine) << ::testing::PrintToString(errors());
    EXPECT_TRUE(fanLine) << ::testing::PrintToString(errors());
    // What stays within the caps is built: the chain's first 200 and an empty
    // stand-in for the rest (201), fan0 with stand-ins for fan3 (1,111), fan5 whole (11,111).
    const std::size_t before = world().objects().size();
    engine::buildPacked(*tree);
    EXPECT_EQ(world().objects().size() - before, 201u + 1'111u + 11'111u);
    EXPECT_NE(world().find("F", true), nullptr);
}

// Guards against caching by file name, which would hide edits made to a content folder between
// loads.
TEST_F(ContentFolderTest, AFolderIsReadAgainOnEveryLoad) {
    write("scene.json", R"({"objects": [{"name": "First"}]})");
    std::string error;
    auto first = content::loadTree("scene.json", error);
    write("scene.json", R"({"objects": [{"name": "Second"}]})");
    auto second = content::loadTree("scene.json", error);
    ASSERT_TRUE(first && second) << error;
    // Checked after the second load, so it also shows that the earlier tree kept its own data.
    EXPECT_EQ(first->roots[0].name, "First");
    EXPECT_EQ(second->roots[0].name, "Second");
    std::string text;
    EXPECT_FALSE(content::readContentFile("missing.json", text, error));
    // The message carries the full path in the folder, so it shows which place was searched.
    EXPECT_EQ(error, "Cannot read " + (m_dir / "missing.json").string());
}

}  // namespace

// The real window: 120 frames under a virtual X display, and the message a
// machine without any display gets.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "engine/render/texture2d.h"
#include "tests/app/binary_run.h"

namespace {

namespace fs = std::filesystem;

bool onPath(const char* program) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "";
    for (std::size_t start = 0; start <= dirs.size();) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        fs::path candidate = fs::path(dirs.substr(start, end - start)) / program;
        if (::access(candidate.c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

class WindowSmokeTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() / ("vantoro-window-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }
    fs::path m_dir;
};

// A real window loads the system's GL and X drivers, which leak on exit from
// libraries already unloaded, where no suppression can name them; a sanitizer
// build checks our own leaks in every other run. Plain builds ignore this.
const std::string kXvfbRun = "ASAN_OPTIONS=\"${ASAN_OPTIONS}:detect_leaks=0\" xvfb-run -a -s '-screen 0 1280x720x24' '";

TEST_F(WindowSmokeTest, TheWindowRuns120FramesUnderAVirtualDisplay) {
    if (!onPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed (tools/deps.sh installs it): no window test";
    fs::path shot = m_dir / "window.png";
    // 119 frames of a script at the fixed step, then one real frame: a busy machine's slow
    // frames cannot carry the game clock past the loading screen.
    fs::path script = m_dir / "frames.txt";
    binary_run::writeFile(script, "frames 119\n");
    std::string command = kXvfbRun + std::string(VANTORO_BINARY) +
                          "' --script '" + script.string() + "' --frames 120 --data-dir '" +
                          (m_dir / "data").string() + "' --screenshot '" +
                          shot.string() + "' > '" + (m_dir / "out").string() + "' 2> '" + (m_dir / "err").string() +
                          "'";
    int status = std::system(command.c_str());
    std::string out = binary_run::readFile(m_dir / "out"), err = binary_run::readFile(m_dir / "err");
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out << err;
    EXPECT_NE(out.find("120 frames in the window"), std::string::npos) << out;
    std::string png = binary_run::readFile(shot);
    engine::Texture2D picture(1, 1);
    ASSERT_TRUE(picture.loadImage({reinterpret_cast<const std::uint8_t*>(png.data()), png.size()}).ok);
    EXPECT_EQ(picture.width(), 1280);
    EXPECT_EQ(picture.height(), 720);
    // The loading bar, full once the main scene is in.
    engine::Color32 bar = picture.getPixel(640, 560);
    EXPECT_GT(bar.r, 200);
    EXPECT_LT(bar.b, 60);
}

TEST_F(WindowSmokeTest, TheDeveloperOverlayShowsInTheWindow) {
    if (!onPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed (tools/deps.sh installs it): no window test";
    fs::path shot = m_dir / "overlay.png";
    fs::path script = m_dir / "frames.txt";
    binary_run::writeFile(script, "frames 29\n");
    std::string command = kXvfbRun + std::string(VANTORO_BINARY) +
                          "' --overlay --script '" + script.string() + "' --frames 30 --data-dir '" +
                          (m_dir / "data").string() + "' --screenshot '" + shot.string() + "' > '" +
                          (m_dir / "out").string() + "' 2> '" + (m_dir / "err").string() + "'";
    int status = std::system(command.c_str());
    std::string out = binary_run::readFile(m_dir / "out"), err = binary_run::readFile(m_dir / "err");
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out << err;
    std::string png = binary_run::readFile(shot);
    engine::Texture2D picture(1, 1);
    ASSERT_TRUE(picture.loadImage({reinterpret_cast<const std::uint8_t*>(png.data()), png.size()}).ok);
    // The frame-time window's text in the top-left corner, over the loading screen's dark background.
    int lit = 0;
    for (int y = 8; y < 180; ++y)
        for (int x = 8; x < 400; ++x) {
            engine::Color32 p = picture.getPixel(x, y);
            lit += p.r + p.g + p.b > 300;
        }
    EXPECT_GT(lit, 300) << out;
}

TEST_F(WindowSmokeTest, WithoutADisplayTheGameSaysHowToRunHeadless) {
    auto r = binary_run::run(m_dir, {"--frames", "5", "--data-dir", (m_dir / "data").string()},
                             {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}});
    EXPECT_EQ(r.exitCode, 2) << binary_run::describe(r);
    EXPECT_NE(r.err.find("no display"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("vantoro --headless"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(m_dir / "data" / "settings.db")) << "nothing was started";
}

}  // namespace

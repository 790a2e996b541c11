#pragma once
// Screenshots taken through the game's own screenshot path, written as files
// and read back, for tests that judge them by pixel statistics.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>

#include "tests/app/binary_run.h"
#include "tests/present/picture.h"

namespace picture_support {

/// The PNG file as a picture; a file that does not load fails the test.
inline Picture loadPng(const std::filesystem::path& file) {
    std::string bytes = binary_run::readFile(file);
    engine::Texture2D texture(1, 1);
    auto loaded = texture.loadImage({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
    EXPECT_TRUE(loaded.ok) << file << ": " << loaded.error;
    auto px = texture.pixels();
    return {texture.width(), texture.height(), {px.begin(), px.end()}};
}

/// Pixels within `radius` of a point (a square round it) where `a` and `b`, two
/// pictures of one frame, answer `test`.
inline int countNear(const Picture& a, const Picture& b, engine::Vector2 at, int radius,
                     const std::function<bool(engine::Color32, engine::Color32)>& test) {
    int n = 0;
    for (int y = std::max(0, static_cast<int>(at.y) - radius); y < std::min(a.height, static_cast<int>(at.y) + radius); ++y)
        for (int x = std::max(0, static_cast<int>(at.x) - radius); x < std::min(a.width, static_cast<int>(at.x) + radius);
             ++x)
            n += test(a.at(x, y), b.at(x, y)) ? 1 : 0;
    return n;
}

/// Skips, saying why, where EGL gives no offscreen context; otherwise each
/// test gets a scratch folder of its own (`m_dir`), removed after it.
class ShotFilesTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        std::string why;
        if (!present::OffscreenContext::create(16, 16, why))
            GTEST_SKIP() << "no offscreen GL here, screenshots are not checked: " << why;
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_dir = std::filesystem::temp_directory_path() / ("vantoro-shots-" + std::to_string(::getpid()) + "-" +
                                                          info->test_suite_name() + "-" + info->name());
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override {
        if (!m_dir.empty()) std::filesystem::remove_all(m_dir);
    }

    std::filesystem::path m_dir;
};

}  // namespace picture_support

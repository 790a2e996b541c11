#pragma once
// Screenshots taken through the game's own screenshot path, written as files
// and read back, for tests that judge them by pixel statistics.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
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

#pragma once
// The real game's main scene driven by scripts, with screenshots taken through
// the game's own path: for tests that judge what a mission draws.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "app/scenario.h"
#include "app/screenshot.h"
#include "content/scenes.h"
#include "tests/present/shot_files.h"

namespace picture_support {

class MissionShotsTest : public ShotFilesTest {
protected:
    void SetUp() override {
        ShotFilesTest::SetUp();
        if (IsSkipped()) return;
        content::registerStaticOperations();
        world().scenes().setBuildList(content::buildList());
        world().scenes().loadSceneNow(0);
        m_driver = std::make_unique<app::ScenarioDriver>(world(), store(), kFrame, m_out);
        m_driver->screenshot = [&](const std::string& file) { return m_shots.take(world(), file); };
    }
    /// Runs the script to its end; an error or a failed step fails the test.
    void play(const std::string& text) {
        auto script = app::parseScript(text);
        ASSERT_EQ(script.error, "");
        auto result = m_driver->run(script.commands);
        ASSERT_EQ(result.status, app::ScenarioResult::Status::Completed) << m_out.str();
    }
    /// This frame as the screenshot file `name` in the scratch folder, read back.
    Picture shot(const std::string& name) {
        std::filesystem::path file = m_dir / name;
        auto failure = m_shots.take(world(), file.string());
        EXPECT_FALSE(failure) << *failure;
        return loadPng(file);
    }

    std::ostringstream m_out;
    app::OffscreenScreenshots m_shots;
    std::unique_ptr<app::ScenarioDriver> m_driver;
};

}  // namespace picture_support

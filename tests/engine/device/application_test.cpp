// Platform, identifiers and URL opening.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/statics.h"
#include "engine/device/application.h"
#include "engine/device/system_info.h"
#include "tests/support/engine_test.h"

namespace {

// Checks the settings a host gives the engine: platform names, identifiers and the function that
// opens URLs. They are held for the whole process, so each test starts with a reset instead of
// relying on what ran before. Statics::resetAll leaves the identifiers empty, whereas
// resetProcessState also puts back a start-up identifier.
TEST(Application, PlatformNames) {
    testing_support::resetProcessState();
    engine::RuntimePlatform p{};
    EXPECT_TRUE(engine::Application::parsePlatform("android", p));
    EXPECT_EQ(p, engine::RuntimePlatform::Android);
    EXPECT_TRUE(engine::Application::parsePlatform("ios", p));
    EXPECT_EQ(p, engine::RuntimePlatform::IPhonePlayer);
    EXPECT_TRUE(engine::Application::parsePlatform("other", p));
    EXPECT_EQ(p, engine::RuntimePlatform::Other);
    // Names match by exact case, and an empty name is refused like an unknown one.
    EXPECT_FALSE(engine::Application::parsePlatform("Android", p));
    EXPECT_FALSE(engine::Application::parsePlatform("", p));
    // Parsing only fills p; the names parsed above have not changed the platform the process
    // reports.
    EXPECT_EQ(engine::Application::platform(), engine::RuntimePlatform::Other) << "the desktop is other";
}

// The engine compiles in no identifier of the game: the host hands them over
// at start-up, and a reset takes them back.
TEST(Application, IdentifiersAreWhatTheHostGaveUntilAReset) {
    engine::Statics::resetAll();
    EXPECT_EQ(engine::Application::identifier(), "");
    EXPECT_EQ(engine::SystemInfo::deviceUniqueIdentifier(), "");
    EXPECT_EQ(engine::SystemInfo::deviceModel(), "");
    engine::Application::setIdentifier("com.example.game");
    engine::SystemInfo::setDeviceUniqueIdentifier("device-1");
    engine::SystemInfo::setDeviceModel("Desk 1");
    EXPECT_EQ(engine::Application::identifier(), "com.example.game");
    EXPECT_EQ(engine::SystemInfo::deviceUniqueIdentifier(), "device-1");
    EXPECT_EQ(engine::SystemInfo::deviceModel(), "Desk 1");
    engine::Statics::resetAll();
    EXPECT_EQ(engine::Application::identifier(), "");
    EXPECT_EQ(engine::SystemInfo::deviceUniqueIdentifier(), "");
    // Leaves a filled-in identifier behind for whatever test runs next in this process.
    testing_support::resetProcessState();
    EXPECT_FALSE(engine::Application::identifier().empty()) << "tests start as the host starts the game";
}

TEST(Application, UrlsGoToTheInstalledOpener) {
    testing_support::resetProcessState();
    std::vector<std::string> opened;
    // The opener receives the text unchanged as one string, spaces and semicolon included.
    engine::Application::setUrlOpener([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    EXPECT_TRUE(engine::Application::openURL("market://details?id=com.example; rm -rf /"));
    EXPECT_EQ(opened, (std::vector<std::string>{"market://details?id=com.example; rm -rf /"}));
    // Drops the lambda, which refers to the local opened, and returns openURL to its built-in
    // route.
    engine::Application::setUrlOpener(nullptr);
    // Has to exist before the call, so that the refusal is logged while it listens.
    engine::LogCapture capture;
    EXPECT_FALSE(engine::Application::openURL("--help")) << "an option-looking URL never reaches xdg-open";
    EXPECT_TRUE(capture.contains("refusing"));
}

}  // namespace

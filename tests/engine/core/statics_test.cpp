// Statics::resetAll puts the whole process back to a fresh start: the game's
// static fields and every piece of process-wide engine state.

#include <gtest/gtest.h>

#include <string>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/statics.h"
#include "engine/device/application.h"
#include "engine/device/local_clock.h"
#include "engine/device/screen.h"
#include "engine/device/system_info.h"
#include "engine/store/settings_store.h"

namespace {

TEST(Statics, AFieldGoesBackToTheValueItWasDeclaredWith) {
    static engine::Static<std::string> banner{"yes"};
    banner = "gl ls";
    EXPECT_EQ(banner.get(), "gl ls");
    engine::Statics::resetAll();
    EXPECT_EQ(banner.get(), "yes");
}

// Each piece of state is disturbed the way a test or a run would leave it,
// then one reset must bring back what a fresh process sees.
TEST(Statics, ResetAllCoversEveryProcessWideState) {
    engine::Statics::resetAll();
    const int firstDraw = engine::Random::range(0, 1 << 30);
    const engine::DateTime clockStart = engine::LocalClock::now();
    const int width = engine::Screen::width(), height = engine::Screen::height();
    engine::Statics::resetAll();

    auto store = engine::SettingsStore::inMemory();
    engine::Settings::install(store.get());
    engine::Settings::setInt("written", 1);
    engine::Random::seed(99);
    engine::Log::setClock([] { return 42.0; });
    engine::Application::setPlatform(engine::RuntimePlatform::Android);
    engine::Application::setIdentifier("com.example.left.over");
    engine::SystemInfo::setDeviceUniqueIdentifier("left-over");
    engine::SystemInfo::setDeviceModel("left-over");
    engine::Screen::setSize(10, 20);
    engine::LocalClock::setStart(*engine::DateTime::parse("2030-05-05T05:05:05"));
    engine::LocalClock::advanceHours(3);
    bool opened = false;
    engine::Application::setUrlOpener([&](const std::string&) { return opened = true; });

    engine::Statics::resetAll();

    EXPECT_NE(&engine::Settings::store(), store.get()) << "the installed store is uninstalled";
    EXPECT_FALSE(engine::Settings::hasKey("written")) << "and the private one is fresh";
    EXPECT_EQ(engine::Random::range(0, 1 << 30), firstDraw);
    engine::LogCapture capture;
    engine::Log::info("stamped");
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(capture.lines()[0].time, 0.0) << "no clock";
    EXPECT_EQ(engine::Application::platform(), engine::RuntimePlatform::Other);
    EXPECT_EQ(engine::Application::identifier(), "");
    EXPECT_EQ(engine::SystemInfo::deviceUniqueIdentifier(), "");
    EXPECT_EQ(engine::SystemInfo::deviceModel(), "");
    EXPECT_EQ(engine::Screen::width(), width);
    EXPECT_EQ(engine::Screen::height(), height);
    EXPECT_EQ(engine::LocalClock::now(), clockStart);
    engine::Application::setUrlOpener(nullptr);  // never start xdg-open from a test
    engine::Statics::resetAll();
    EXPECT_FALSE(opened);
}

TEST(Statics, SinksBelongToWhoAddedThemAndOutliveAReset) {
    engine::LogCapture capture;
    engine::Statics::resetAll();
    engine::Log::info("after the reset");
    EXPECT_TRUE(capture.contains("after the reset"));
}

// A static made lazily during a reset registers its own reset while the
// registry is being walked.
TEST(Statics, ARegistrationDuringAResetIsSafe) {
    static int registeredDuringReset = 0;
    static bool once = false;
    engine::Statics::add([] {
        if (once) return;
        once = true;
        for (int i = 0; i < 100; ++i) engine::Statics::add([] { ++registeredDuringReset; });
    });
    engine::Statics::resetAll();
    EXPECT_EQ(registeredDuringReset, 100) << "the new ones run in the same pass";
}

}  // namespace

// kvtools in a page: the page's phone honours what a page can (a toast is
// shown, a share goes to the page's share sheet, nothing else is installed,
// the store page opens as a link), and every call is journalled as on the
// simulated phone.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/device/application.h"
#include "kits/android/page_phone.h"
#include "platform/kvtools.h"
#include "tests/support/engine_test.h"

using namespace kits::android;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

class KvtoolsPageTest : public testing_support::EngineTest {
protected:
    KvtoolsPageTest()
        : phone(installPagePhone({[this](const std::string& message, const std::string& title) {
              shared.push_back(title + ": " + message);
          }})),
          bridge(dynamic_cast<RecordingBridge&>(currentBridge())) {
        engine::Application::setPlatform(engine::RuntimePlatform::Android);
        engine::Application::setUrlOpener([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
    }
    SimulatedPhone phone;
    RecordingBridge& bridge;
    std::vector<std::string> shared, opened;
};

TEST_F(KvtoolsPageTest, WhatAPageCanHonourItDoesAndEveryCallIsJournalled) {
    kvtools::ShowToast("Video Not Ready..!");
    bridge.pumpUiThread();
    EXPECT_THAT(phone.shownToasts(), ElementsAre("Video Not Ready..!"));
    EXPECT_TRUE(log.contains(engine::LogLevel::Info, "Android toast: Video Not Ready..!"))
        << "the line the picture's toast card is made from";

    kvtools::Share2020("Play Vantoro with me", "Vantoro");
    EXPECT_THAT(shared, ElementsAre("Vantoro: Play Vantoro with me"));

    EXPECT_FALSE(kvtools::isInstalled("com.example.other")) << "a page sees no other app";
    kvtools().Installed();
    EXPECT_THAT(opened, ElementsAre("market://details?id=myBundleId")) << "the store page, as a link";

    std::vector<std::string> journal = bridge.journalText();
    EXPECT_THAT(journal, Contains(HasSubstr("callStatic(com.tzr.kvplugins.kvtools")));
    EXPECT_THAT(journal, Contains(HasSubstr("\"getLaunchIntentForPackage\", \"com.example.other\") -> null")));
    EXPECT_TRUE(bridge.liveRefs().size() <= 2) << "only the cached plugin class and activity stay";
}

}  // namespace

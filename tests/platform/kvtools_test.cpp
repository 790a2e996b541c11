// kvtools against the recording bridge: what reaches Android, on which
// thread, and that every reference taken is given back.

#include "platform/kvtools.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/device/application.h"
#include "engine/core/operations.h"
#include "kits/android/recording_bridge.h"
#include "tests/support/engine_test.h"

using namespace kits::android;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Each test gets a fresh recording bridge, a simulated phone on top of it and the Android
// platform. Tests read the bridge's journal for what was called and liveRefs() for what has not
// been given back.
class KvtoolsTest : public testing_support::EngineTest {
protected:
    // Members are initialised in the order of their declaration, so bridge is bound before phone
    // is built from it; swapping the two declarations would hand phone an unbound reference.
    KvtoolsTest()
        : bridge(installBridge(std::make_unique<RecordingBridge>())), phone(bridge) {
        engine::Application::setPlatform(engine::RuntimePlatform::Android);
        // Records the link and reports success, so a test can check the store page without opening
        // anything.
        engine::Application::setUrlOpener([this](const std::string& url) {
            openedUrls.push_back(url);
            return true;
        });
    }

    // Keeps the Error level alone, in log order, so info lines do not disturb the exact lists the
    // tests compare with.
    std::vector<std::string> errorLines() const {
        std::vector<std::string> out;
        for (const auto& line : log.lines())
            if (line.level == engine::LogLevel::Error) out.push_back(line.text);
        return out;
    }

    // Refers to the bridge installed by the constructor; after resetBridge() or a second
    // installBridge() the tests go on without it.
    RecordingBridge& bridge;
    SimulatedPhone phone;
    std::vector<std::string> openedUrls;
};

// A std::string, so that + can join it to the literals in the expected journal lines.
const std::string kPlayer(kPlayerActivityClass);

TEST_F(KvtoolsTest, DesktopToastIsAnErrorLineAndTouchesNoBridge) {
    // Undoes the constructor's choice of Android: here ShowToast() writes the text to the error
    // log and makes no bridge call.
    engine::Application::setPlatform(engine::RuntimePlatform::Other);
    kvtools::ShowToast("Video Not Ready..!");
    EXPECT_THAT(errorLines(), ElementsAre("Toast=Video Not Ready..!"));
    EXPECT_THAT(bridge.journal(), IsEmpty());
}

TEST_F(KvtoolsTest, ToastIsMadeAndShownOnTheUiThreadWithActivityMessageAndLongDuration) {
    kvtools::ShowToast("Level Unlocked");
    // ElementsAre pins the full list, so an extra or reordered bridge call fails. Handles start at
    // #3 because setting up the phone uses the first two; a bridge without a phone starts at #1.
    // The player class goes back as soon as the activity is read, while the activity and the Toast
    // class must live until the posted runnable has used them.
    EXPECT_THAT(bridge.journalText(),
                ElementsAre("main findClass(\"" + kPlayer + "\") -> " + kPlayer + "#3",
                            "main getStatic(" + kPlayer + "#3, \"currentActivity\") -> Activity#4",
                            "main release(" + kPlayer + "#3)",
                            "main findClass(\"android.widget.Toast\") -> android.widget.Toast#5",
                            "main newRunnable() -> Runnable#6",
                            "main call(Activity#4, \"runOnUiThread\", Runnable#6) -> null",
                            "main release(Runnable#6)"));
    EXPECT_THAT(phone.shownToasts(), IsEmpty()) << "shown by the UI thread, not by the caller";

    // Leaves the journal to the UI thread's work, the one runnable that pumpUiThread() counts.
    bridge.clearJournal();
    EXPECT_EQ(bridge.pumpUiThread(), 1);
    // The final 1 passed to makeText is Android's LENGTH_LONG. The runnable gives back its own
    // toast first, then the two handles it took over from the main thread.
    EXPECT_THAT(bridge.journalText(),
                ElementsAre("ui callStatic(android.widget.Toast#5, \"makeText\", Activity#4, \"Level Unlocked\", 1)"
                            " -> Toast#8",
                            "ui call(Toast#8, \"show\") -> null",  //
                            "ui release(Toast#8)",                 //
                            "ui release(Activity#4)",              //
                            "ui release(android.widget.Toast#5)"));
    EXPECT_THAT(phone.shownToasts(), ElementsAre("Level Unlocked"));
    EXPECT_THAT(bridge.liveRefs(), IsEmpty());
    EXPECT_THAT(errorLines(), IsEmpty());
}

TEST_F(KvtoolsTest, TwoToastsInOneFrameArePostedAndShownInOrder) {
    kvtools::ShowToast("first");
    kvtools::ShowToast("second");
    // Each toast posts a runnable of its own, and a single pump runs both, oldest first.
    EXPECT_EQ(bridge.pendingUiWork(), 2u);
    EXPECT_THAT(phone.shownToasts(), IsEmpty());
    bridge.pumpUiThread();
    EXPECT_THAT(phone.shownToasts(), ElementsAre("first", "second"));
    EXPECT_THAT(bridge.liveRefs(), IsEmpty());
}

TEST_F(KvtoolsTest, ToastWithoutHostActivityIsDroppedSilently) {
    // A null activity leaves nothing to show the toast on, so no runnable is posted; the player
    // class used to read it is still released.
    bridge.setStatic(kPlayer, "currentActivity", nullptr);
    kvtools::ShowToast("lost");
    EXPECT_EQ(bridge.pendingUiWork(), 0u);
    EXPECT_THAT(errorLines(), IsEmpty());
    EXPECT_THAT(bridge.liveRefs(), IsEmpty());
}

TEST_F(KvtoolsTest, ToastFailuresAreErrorLinesNeverThrown) {
    // A failing toast must not take its page down with it.
    bridge.missingClass("android.widget.Toast");
    EXPECT_NO_THROW(kvtools::ShowToast("a"));
    EXPECT_THAT(errorLines(), ElementsAre("Toast failed: java.lang.ClassNotFoundException: android.widget.Toast"));
    EXPECT_THAT(bridge.liveRefs(), IsEmpty()) << "the activity read before the failure went back";

    // Without this the first failure's line would still be in the log and the exact match below
    // would fail.
    log.clear();
    // The platform is still Android, so ShowToast() goes to the bridge, and the refusal it gets
    // there has to end as a log line too.
    resetBridge();  // the desktop one
    EXPECT_NO_THROW(kvtools::ShowToast("b"));
    EXPECT_THAT(errorLines(),
                ElementsAre("Toast failed: Android bridge: not running on Android (findClass " + kPlayer + ")"));
}

TEST_F(KvtoolsTest, ToastWhoseMakeTextThrowsOnTheUiThreadReleasesAndReports) {
    // By the time makeText runs, ShowToast() has returned and can catch nothing. The failure is
    // therefore logged with the UI thread's prefix instead of "Toast failed", and the handles the
    // runnable holds must still go back.
    bridge.throwOnStatic("android.widget.Toast", "makeText", "android.view.WindowManager$BadTokenException",
                         "activity gone");
    kvtools::ShowToast("late");
    bridge.pumpUiThread();
    EXPECT_THAT(errorLines(), ElementsAre("Android UI thread: android.view.WindowManager$BadTokenException: "
                                          "activity gone"));
    EXPECT_THAT(bridge.liveRefs(), IsEmpty());
}

TEST_F(KvtoolsTest, IsInstalledAsksForALaunchIntent) {
    phone.addLaunchableApp("com.example.maps");
    bridge.throwOnCall("android.content.pm.PackageManager", "getLaunchIntentForPackage",
                       "java.lang.SecurityException", "denied");
    // Answers by bundle id: one id throws, one gets a new Intent, and the rest, the empty id
    // included, get null, as Android answers for a package it cannot launch.
    bridge.onCall("android.content.pm.PackageManager", "getLaunchIntentForPackage",
                  [](const RecordingBridge::CallContext& c) -> Value {
                      const std::string& id = std::get<std::string>(c.args[0]);
                      if (id == "com.example.broken") throw JavaException("java.lang.SecurityException", "denied");
                      // The Intent is a live handle, so isInstalled() has to release it even
                      // though its mere presence is the answer.
                      if (id == "com.example.maps") return c.bridge.newObject("android.content.Intent");
                      return nullptr;
                  });
    struct Case {
        const char* bundleId;
        bool installed;
    };
    const Case cases[] = {
        {"com.example.maps", true},
        {"com.example.nolauncher", false},
        {"com.example.broken", false},  // the query itself throws
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bundleId);
        EXPECT_EQ(kvtools::isInstalled(c.bundleId), c.installed);
        // Checked inside the loop, so that a handle left over is traced to its case.
        EXPECT_THAT(bridge.liveRefs(), IsEmpty());
    }
}

TEST_F(KvtoolsTest, IsInstalledPassesOnFailuresBeforeTheQuery) {
    // An exception from the launch-intent query reads as not installed, but one from an earlier
    // step, such as this, reaches the caller.
    bridge.throwOnCall("android.app.Activity", "getPackageManager", "java.lang.IllegalStateException", "dead");
    EXPECT_THROW(kvtools::isInstalled("com.example.maps"), JavaException);
    EXPECT_THAT(bridge.liveRefs(), IsEmpty());

    // ShowToast() drops out quietly when there is no activity; isInstalled() has no answer to give
    // and throws.
    bridge.setStatic(kPlayer, "currentActivity", nullptr);
    EXPECT_THROW(kvtools::isInstalled("com.example.maps"), JavaException) << "no activity";

    resetBridge();  // the desktop one
    // With no Android behind the bridge, the exception is BridgeUnavailable.
    EXPECT_THROW(kvtools::isInstalled("com.example.maps"), BridgeUnavailable);
}

TEST_F(KvtoolsTest, ContextIsReadOnceAndItsTemporaryClassGoesEvenWhenTheReadFails) {
    auto& bare = installBridge(std::make_unique<RecordingBridge>());  // no currentActivity field yet
    EXPECT_THROW(kvtools::Context(), JavaException);
    // Even the failing read gives the class handle back. Numbering begins at #1, as no phone has
    // been set up on this bridge.
    EXPECT_THAT(bare.journalText(),
                ElementsAre("main findClass(\"" + kPlayer + "\") -> " + kPlayer + "#1",
                            "main getStatic(" + kPlayer + "#1, \"currentActivity\") throws "
                            "java.lang.NoSuchFieldError: currentActivity",
                            "main release(" + kPlayer + "#1)"));
    EXPECT_THAT(bare.liveRefs(), IsEmpty());

    // A failed read caches nothing: the next call tries again, and then keeps it.
    SimulatedPhone later(bare);
    bare.clearJournal();
    const JavaObject& context = kvtools::Context();
    // Compares the objects behind the handles, since two different handles can stand for one
    // activity.
    EXPECT_EQ(bare.objectOf(context.ref()), bare.objectOf(later.activity()));
    // Taken after the first successful read, so that the second call can be shown to add nothing.
    std::size_t reads = bare.journal().size();
    EXPECT_EQ(kvtools::Context(), context);
    EXPECT_EQ(bare.journal().size(), reads) << "the cached activity needs no bridge call";
    EXPECT_THAT(bare.liveRefs(), ElementsAre(context.ref())) << "kept for the process";
}

TEST_F(KvtoolsTest, Share2020CallsThePluginWithActivityMessageAndTitle) {
    kvtools::Share2020("Try Vantoro!", "Share via");
    kvtools::Share2020("Again", "Share");
    // Six entries for two shares: the plugin class and the activity are looked up for the first,
    // and the second reuses #3 and #5. The plugin takes the activity, then the message, then the
    // title.
    EXPECT_THAT(bridge.journalText(),
                ElementsAre("main findClass(\"com.tzr.kvplugins.kvtools\") -> com.tzr.kvplugins.kvtools#3",
                            "main findClass(\"" + kPlayer + "\") -> " + kPlayer + "#4",
                            "main getStatic(" + kPlayer + "#4, \"currentActivity\") -> Activity#5",
                            "main release(" + kPlayer + "#4)",
                            "main callStatic(com.tzr.kvplugins.kvtools#3, \"Share\", Activity#5, \"Try Vantoro!\", "
                            "\"Share via\") -> null",
                            "main callStatic(com.tzr.kvplugins.kvtools#3, \"Share\", Activity#5, \"Again\", "
                            "\"Share\") -> null"));
    // AJC() hands out the plugin class that the shares cached, still under its first handle.
    EXPECT_EQ(kvtools::AJC().ref(), JavaRef{3});
}

TEST_F(KvtoolsTest, CachedHandlesStartEmptyInEveryTestCase) {
    // The previous case cached #3 and #5 in another bridge; a fresh process knows neither.
    kvtools::AJC();
    // Had the cache outlived the last test, AJC() would have answered from it and the journal
    // would be empty.
    EXPECT_THAT(bridge.journalText(),
                ElementsAre("main findClass(\"com.tzr.kvplugins.kvtools\") -> com.tzr.kvplugins.kvtools#3"));
}

TEST_F(KvtoolsTest, InstalledLaunchesTheAppOrOpensItsStorePage) {
    kvtools tools;
    // No launchable app has this id yet, so Installed() falls back to the store link.
    tools.Installed();
    EXPECT_THAT(openedUrls, ElementsAre("market://details?id=myBundleId"));
    EXPECT_THAT(phone.startedApps(), IsEmpty());
    EXPECT_THAT(bridge.liveRefs(), IsEmpty());

    phone.addLaunchableApp("myBundleId");
    // Links and journal are emptied so that the second call is judged by itself.
    openedUrls.clear();
    bridge.clearJournal();
    // Handles go on from #6, as the first call used up the earlier ones. Installed() looks the
    // activity up anew and releases it, whereas Context() keeps it for the process.
    tools.Installed();
    EXPECT_THAT(phone.startedApps(), ElementsAre("myBundleId"));
    EXPECT_THAT(openedUrls, IsEmpty());
    // Released in the order they were taken.
    EXPECT_THAT(bridge.journalText(),
                ElementsAre("main findClass(\"" + kPlayer + "\") -> " + kPlayer + "#6",
                            "main getStatic(" + kPlayer + "#6, \"currentActivity\") -> Activity#7",
                            "main call(Activity#7, \"getPackageManager\") -> PackageManager#8",
                            "main call(PackageManager#8, \"getLaunchIntentForPackage\", \"myBundleId\") -> "
                            "Intent#10",
                            "main call(Activity#7, \"startActivity\", Intent#10) -> null",
                            "main release(" + kPlayer + "#6)", "main release(Activity#7)",
                            "main release(PackageManager#8)", "main release(Intent#10)"));
    EXPECT_THAT(bridge.liveRefs(), IsEmpty());
}

TEST_F(KvtoolsTest, InstalledReleasesWhatItTookWhenAStepFails) {
    // Fails once the player class and the activity have been taken, so both have to be released
    // while the exception passes through.
    bridge.throwOnCall("android.app.Activity", "getPackageManager", "java.lang.IllegalStateException", "dead");
    kvtools tools;
    EXPECT_THROW(tools.Installed(), JavaException);
    EXPECT_THAT(bridge.liveRefs(), IsEmpty());
    // A failed query is not the same as a missing app: the store page stays closed.
    EXPECT_THAT(openedUrls, IsEmpty());
}

TEST_F(KvtoolsTest, ScenarioDriverCanAskForAToast) {
    engine::Application::setPlatform(engine::RuntimePlatform::Other);
    // Registers the operation that find() then looks up by class and method name.
    kvtools::registerOperations();
    auto showToast = engine::StaticOperations::find("kvtools", "ShowToast");
    // ASSERT stops the test here, as the lines below call the operation.
    ASSERT_NE(showToast, nullptr);
    std::string error;
    EXPECT_TRUE(showToast(std::string_view("hello"), error)) << error;
    // On the Other platform the toast's text ends up in the error log, which shows that the
    // argument arrived.
    EXPECT_THAT(errorLines(), ElementsAre("Toast=hello"));
}

}  // namespace

// The typed handles and the process-wide bridge: boxing, typed results, and
// the desktop backend that must fail loudly rather than pretend.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "kits/android/desktop_bridge.h"
#include "kits/android/java.h"
#include "kits/android/recording_bridge.h"
#include "tests/support/engine_test.h"

using namespace kits::android;

namespace {

// Checks how typed Java handles box arguments, unbox results and release references, and which
// bridge the process uses. Handles such as JavaClass work through the current bridge, so a test
// installs a RecordingBridge before making any. That bridge answers from scripted replies and
// keeps count of live references, which is how leaks and bad releases are seen. With nothing
// installed, the desktop bridge answers, and it throws on calls that would need Android.
class AndroidBridgeTest : public ::testing::Test {
protected:
    AndroidBridgeTest() { testing_support::resetProcessState(); }
    // Runs after the locals of the test body are gone, so their handles are finished with before
    // the installed bridge is taken away.
    ~AndroidBridgeTest() override { testing_support::resetProcessState(); }

    // A class whose static "echo" returns its first argument.
    RecordingBridge& echoBridge() {
        // The process takes ownership of the bridge; the returned reference is good until another
        // bridge is installed or the state is reset.
        auto& bridge = installBridge(std::make_unique<RecordingBridge>());
        bridge.onStatic("Echo", "echo", [](const RecordingBridge::CallContext& c) { return c.args[0]; });
        return bridge;
    }
};

TEST_F(AndroidBridgeTest, ArgumentsBoxAndResultsUnboxToTheirOwnType) {
    echoBridge();
    JavaClass echo = JavaClass::forName("Echo");
    EXPECT_EQ(echo.callStatic<bool>("echo", true), true);
    EXPECT_EQ(echo.callStatic<int>("echo", -7), -7);
    // 1 << 40 does not fit in 32 bits, so passing the value through an int on either way would be
    // noticed.
    EXPECT_EQ(echo.callStatic<long long>("echo", 1LL << 40), 1LL << 40);
    EXPECT_EQ(echo.callStatic<long long>("echo", 5), 5) << "an int widens to a long";
    EXPECT_EQ(echo.callStatic<float>("echo", 0.1f), 0.1f);
    EXPECT_EQ(echo.callStatic<double>("echo", 0.1), 0.1);
    // The expected value is the widened float, about 0.1000000015, and not the double 0.1, because
    // widening cannot restore digits the float never had.
    EXPECT_EQ(echo.callStatic<double>("echo", 0.1f), static_cast<double>(0.1f)) << "a float widens to a double";
    EXPECT_EQ(echo.callStatic<std::string>("echo", "héllo"), "héllo");
    EXPECT_EQ(echo.callStatic<std::string>("echo", std::string_view("view")), "view");
    // For an object, null is a valid result and gives an empty handle; for a string it is an
    // error, as the next test shows.
    EXPECT_TRUE(echo.callStatic<JavaObject>("echo", nullptr).empty());
}

TEST_F(AndroidBridgeTest, AWrongResultTypeIsAClearErrorAndLeaksNoReference) {
    RecordingBridge& bridge = echoBridge();
    // References are numbered in the order they are made, and a message below quotes #4, so making
    // another one before the cases would change the expected text.
    bridge.onStatic("Echo", "make", Value(bridge.newObject("Thing")));  // the script's #1
    JavaClass echo = JavaClass::forName("Echo");                          // #2
    JavaObject object = echo.callStatic<JavaObject>("make");              // #3
    struct Case {
        const char* name;
        std::function<void()> call;
        const char* message;
    };
    // Widening is allowed but narrowing is not: a double is refused as a float even when its
    // value, 1.0, would fit exactly. The object case echoes #3, and the result comes back as a new
    // reference, #4.
    const Case cases[] = {
        {"int as string", [&] { echo.callStatic<std::string>("echo", 1); },
         "Android bridge: echo gave 1, expected a string"},
        {"null as string", [&] { echo.callStatic<std::string>("echo", nullptr); },
         "Android bridge: echo gave null, expected a string"},
        {"string as bool", [&] { echo.callStatic<bool>("echo", "true"); },
         "Android bridge: echo gave \"true\", expected a boolean"},
        {"double as float", [&] { echo.callStatic<float>("echo", 1.0); },
         "Android bridge: echo gave 1, expected a float"},
        {"object as int", [&] { echo.callStatic<int>("echo", object); },
         "Android bridge: echo gave #4, expected an int"},
        {"int as object", [&] { echo.callStatic<JavaObject>("echo", 3); },
         "Android bridge: echo gave 3, expected an object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.call();
            // Reached when the call returns normally. An exception of another type is not caught
            // below, so it fails the test as well.
            ADD_FAILURE() << "no error";
        } catch (const BridgeError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
    // The object handed back as an int was released on the spot; so is the
    // object a void call returns.
    echo.callStatic("echo", object);
    // What remains is #2 and #3, held by the two handles. Neither #4 nor the result of the void
    // call is left, and the script's own #1 is not listed.
    EXPECT_THAT(bridge.liveRefs(), ::testing::ElementsAre(echo.ref(), object.ref()));
}

TEST_F(AndroidBridgeTest, DesktopBridgeFailsEveryCallByName) {
    DesktopBridge desktop;
    // Holds one value despite its name; the expected messages quote the method and not its
    // arguments.
    const Value none[] = {Value(1)};
    struct Case {
        const char* name;
        std::function<void()> call;
        const char* message;
    };
    const Case cases[] = {
        {"findClass", [&] { desktop.findClass("android.widget.Toast"); },
         "Android bridge: not running on Android (findClass android.widget.Toast)"},
        {"getStatic", [&] { desktop.getStatic(JavaRef{1}, "currentActivity"); },
         "Android bridge: not running on Android (getStatic currentActivity)"},
        {"callStatic", [&] { desktop.callStatic(JavaRef{1}, "makeText", none); },
         "Android bridge: not running on Android (callStatic makeText)"},
        {"call", [&] { desktop.call(JavaRef{1}, "show", none); },
         "Android bridge: not running on Android (call show)"},
        {"newRunnable", [&] { desktop.newRunnable([] {}); }, "Android bridge: not running on Android (newRunnable)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.call();
            ADD_FAILURE() << "no error";
        } catch (const BridgeUnavailable& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
    // Release and pumping stay quiet where the calls above throw, so cleanup and the per-frame
    // pump can run on a desktop without special handling.
    desktop.release(JavaRef{1});
    EXPECT_EQ(desktop.pumpUiThread(), 0);
}

TEST_F(AndroidBridgeTest, CurrentBridgeIsDesktopUntilInstalledAndAfterEveryReset) {
    EXPECT_NE(dynamic_cast<DesktopBridge*>(&currentBridge()), nullptr);
    EXPECT_THROW(JavaClass::forName("android.widget.Toast"), BridgeUnavailable);

    RecordingBridge& recording = installBridge(std::make_unique<RecordingBridge>());
    // Comparing addresses shows that the very object handed over is in use, not a copy.
    EXPECT_EQ(&currentBridge(), &recording);
    EXPECT_NO_THROW(JavaClass::forName("android.widget.Toast"));
    resetBridge();
    EXPECT_NE(dynamic_cast<DesktopBridge*>(&currentBridge()), nullptr);

    installBridge(std::make_unique<RecordingBridge>());
    testing_support::resetProcessState();  // what each test case starts with
    EXPECT_NE(dynamic_cast<DesktopBridge*>(&currentBridge()), nullptr);

    // A null bridge is accepted and leaves the desktop one in place, so currentBridge() still has
    // an object to return.
    installBridge(std::unique_ptr<Bridge>());
    EXPECT_NE(dynamic_cast<DesktopBridge*>(&currentBridge()), nullptr) << "installing nothing means no Android";
}

TEST_F(AndroidBridgeTest, DisposeOnExitReleasesAlsoWhenTheScopeThrows) {
    RecordingBridge& bridge = installBridge(std::make_unique<RecordingBridge>());
    try {
        JavaClass cls = JavaClass::forName("A");
        // Declared after cls, so it is destroyed first and releases the reference while cls still
        // exists, also during unwinding.
        DisposeOnExit guard(cls);
        // Nothing was scripted under this name, so the recording bridge throws. The empty catch is
        // enough, as the test cares about the references left over.
        cls.getStatic<int>("missing");
    } catch (const JavaException&) {
    }
    EXPECT_THAT(bridge.liveRefs(), ::testing::IsEmpty());
    JavaClass empty;
    empty.dispose();  // an empty handle is a no-op, not a bad release
    // Also covers the block above: had both the guard and the handle released the same reference,
    // the second release would be counted here.
    EXPECT_EQ(bridge.badReleases(), 0);
}

}  // namespace

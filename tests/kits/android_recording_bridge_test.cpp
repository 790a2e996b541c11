// The recording bridge is what every Android test and `--platform android` run
// stands on, so its journal, script and reference bookkeeping must be exact.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "kits/android/java.h"
#include "kits/android/recording_bridge.h"
#include "tests/support/engine_test.h"

using namespace kits::android;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Drives the JavaClass and JavaObject wrappers against a scripted bridge and checks the journal,
// the live references and the exceptions that come out. A test scripts objects, statics and
// answers on the bridge first, then acts through the wrappers, whose calls land in the installed
// bridge. References are numbered in the order they are made, scripted ones included, so adding a
// newObject or a lookup shifts each later number in the expected journal lines. The bridge is
// process-wide, so process state is reset before it is installed and again after the test.
class RecordingBridgeTest : public ::testing::Test {
protected:
    RecordingBridgeTest() {
        testing_support::resetProcessState();
        bridge = &installBridge(std::make_unique<RecordingBridge>());
    }
    ~RecordingBridgeTest() override { testing_support::resetProcessState(); }

    // Not owned: the unique_ptr was moved into installBridge, so this is good only as long as that
    // bridge stays installed.
    RecordingBridge* bridge;
    // Members are built before the constructor body and destroyed after the destructor body, so
    // the capture spans both resets.
    engine::LogCapture log;
};

TEST_F(RecordingBridgeTest, JournalsEveryOperationAsOneLine) {
    // Takes reference 1, which is why the first journaled lookup below answers with #2. Scripting
    // itself leaves no journal line.
    JavaRef phone = bridge->newObject("com.example.Phone");
    bridge->setStatic("com.example.Device", "current", phone);
    bridge->onCall("com.example.Phone", "name", Value(std::string("pixel")));

    JavaClass device = JavaClass::forName("com.example.Device");
    JavaObject current = device.getStatic<JavaObject>("current");
    // One argument of each kind, to pin how it is written: a long gets L, a float gets f, a double
    // stays bare, and quotes inside a string are escaped.
    device.callStatic("configure", true, 7, 8LL, 1.5f, 2.25, "a \"b\"", nullptr, current);
    std::string name = current.call<std::string>("name");
    JavaObject runnable = newRunnable([] {});
    // The journal is compared in order, so these three releases must stay in the order of its last
    // three lines.
    runnable.dispose();
    current.dispose();
    device.dispose();

    EXPECT_EQ(name, "pixel");
    EXPECT_THAT(bridge->journalText(),
                ElementsAre("main findClass(\"com.example.Device\") -> com.example.Device#2",
                            "main getStatic(com.example.Device#2, \"current\") -> Phone#3",
                            "main callStatic(com.example.Device#2, \"configure\", true, 7, 8L, 1.5f, 2.25, "
                            "\"a \\\"b\\\"\", null, Phone#3) -> null",
                            "main call(Phone#3, \"name\") -> \"pixel\"",  //
                            "main newRunnable() -> Runnable#4",           //
                            "main release(Runnable#4)",                   //
                            "main release(Phone#3)",                      //
                            "main release(com.example.Device#2)"));
    // Reference 1, made by the script, was never released, yet it does not count as live: only
    // references handed out to the wrappers do.
    EXPECT_THAT(bridge->liveRefs(), IsEmpty());
    EXPECT_EQ(bridge->badReleases(), 0);
}

// Walks the ways a call can fail and checks that each surfaces as a JavaException with the exact
// class and message. The static and the instance method share the name risky but are scripted
// apart, so each must throw its own exception.
TEST_F(RecordingBridgeTest, FailuresAreJournaledAndThrownAsJavaExceptions) {
    bridge->missingClass("com.example.Gone");
    bridge->throwOnStatic("com.example.Api", "risky", "java.lang.SecurityException", "denied");
    bridge->throwOnCall("com.example.Api", "risky", "java.lang.IllegalStateException", "late");
    JavaRef api = bridge->newObject("com.example.Api");
    bridge->setStatic("com.example.Api", "self", api);

    JavaClass cls = JavaClass::forName("com.example.Api");
    JavaObject self = cls.getStatic<JavaObject>("self");
    struct Case {
        const char* name;
        std::function<void()> call;
        const char* javaClass;
        const char* message;
    };
    // The lambdas hold cls and self by reference, so both are fetched before the table; their two
    // lookups therefore open the journal, ahead of the failures.
    const Case cases[] = {
        {"missing class", [] { JavaClass::forName("com.example.Gone"); }, "java.lang.ClassNotFoundException",
         "com.example.Gone"},
        {"scripted static", [&] { cls.callStatic("risky"); }, "java.lang.SecurityException", "denied"},
        {"scripted instance", [&] { self.call("risky"); }, "java.lang.IllegalStateException", "late"},
        {"unscripted field", [&] { cls.getStatic<int>("count"); }, "java.lang.NoSuchFieldError", "count"},
        {"call on null", [] { JavaObject().call("show"); }, "java.lang.NullPointerException",
         "show on a null reference"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.call();
            ADD_FAILURE() << "no exception";
        } catch (const JavaException& e) {
            EXPECT_EQ(e.javaClass(), c.javaClass);
            EXPECT_EQ(e.javaMessage(), c.message);
            // what() joins the two parts, as in "java.lang.SecurityException: denied".
            EXPECT_EQ(std::string(e.what()), std::string(c.javaClass) + ": " + c.message);
        }
    }
    // A null target never reaches the bridge (a JNI backend would crash on it).
    EXPECT_THAT(bridge->journalText(),
                ElementsAre("main findClass(\"com.example.Api\") -> com.example.Api#2",
                            "main getStatic(com.example.Api#2, \"self\") -> Api#3",
                            "main findClass(\"com.example.Gone\") throws java.lang.ClassNotFoundException: "
                            "com.example.Gone",
                            "main callStatic(com.example.Api#2, \"risky\") throws java.lang.SecurityException: "
                            "denied",
                            "main call(Api#3, \"risky\") throws java.lang.IllegalStateException: late",
                            "main getStatic(com.example.Api#2, \"count\") throws java.lang.NoSuchFieldError: "
                            "count"));
}

// An unscripted method answers null, which the wrapper turns into an empty JavaObject. An
// unscripted field is stricter and throws NoSuchFieldError, as the failure table above shows.
TEST_F(RecordingBridgeTest, UnscriptedMethodsAnswerNull) {
    JavaObject made = JavaClass::forName("android.os.Build").callStatic<JavaObject>("anything", 1);
    EXPECT_TRUE(made.empty());
}

// Reading the same static twice gives two references to one object: the handles compare unequal,
// sameObject says yes, and each reference has to be released by itself.
TEST_F(RecordingBridgeTest, EveryHandOutIsANewReferenceReleasedOnce) {
    JavaRef activity = bridge->newObject("android.app.Activity");
    bridge->setStatic("P", "a", activity);
    JavaClass p = JavaClass::forName("P");
    JavaObject first = p.getStatic<JavaObject>("a");
    JavaObject second = p.getStatic<JavaObject>("a");

    EXPECT_NE(first, second);
    EXPECT_TRUE(bridge->sameObject(first.ref(), second.ref()));
    EXPECT_EQ(bridge->classOf(first.ref()), "android.app.Activity");
    EXPECT_THAT(bridge->liveRefs(), ElementsAre(p.ref(), first.ref(), second.ref()));

    // Copying a handle copies the reference number and makes no new reference. Disposing one copy
    // empties that copy only, so the other two go on holding a number that is dead by then.
    JavaObject copy = first, stale = first;
    // Taken before the dispose, which empties the handle and with it the id.
    const std::string firstId = "#" + std::to_string(first.ref().id);
    first.dispose();
    EXPECT_TRUE(first.empty());
    EXPECT_THAT(bridge->liveRefs(), ElementsAre(p.ref(), second.ref())) << "the script's own stays out";
    second.call("toString");  // the other reference still works

    copy.dispose();  // the same reference again
    // A second release is counted and journaled, not thrown.
    EXPECT_EQ(bridge->badReleases(), 1);
    EXPECT_EQ(bridge->journal().back().text, "main release(" + firstId + ") not a live reference");

    // Silence and a JavaException both fail here; only a BridgeError passes. Scripts may throw
    // Java exceptions on purpose, so misuse of a reference has to stay distinct from them.
    try {
        stale.call("toString");
        ADD_FAILURE() << "a dead reference answered";
    } catch (const JavaException&) {
        ADD_FAILURE() << "a dead reference is a bridge fault, not a Java exception";
    } catch (const BridgeError& e) {
        EXPECT_EQ(std::string(e.what()), "Android bridge: call toString on " + firstId + ", which is not a live reference");
    }
}

// A reference knows whether it stands for a class or an object. Wrapping it in the other handle
// type is accepted, and the fault comes at the first call, once in each direction.
TEST_F(RecordingBridgeTest, ClassesAndObjectsAreNotInterchangeable) {
    JavaClass cls = JavaClass::forName("A");
    EXPECT_THROW(JavaObject(cls.ref()).call("run"), BridgeError);
    bridge->onStatic("B", "make", Value(bridge->newObject("B")));
    JavaObject made = JavaClass::forName("B").callStatic<JavaObject>("make");
    EXPECT_THROW(JavaClass(made.ref()).callStatic("make"), BridgeError);
}

TEST_F(RecordingBridgeTest, UiThreadRunsPostedWorkInOrderOnThePump) {
    JavaRef activityObject = bridge->newObject("android.app.Activity");
    bridge->setStatic("P", "a", activityObject);
    JavaClass p = JavaClass::forName("P");
    JavaObject activity = p.getStatic<JavaObject>("a");

    std::vector<std::string> ran;
    runOnUiThread(activity, [&] {
        // The outer runnable posts another one through the same activity handle, so activity must
        // stay undisposed until the second pump is over.
        ran.push_back("first");
        // Posted while the pump runs: waits for the next pump, as on a looper.
        runOnUiThread(activity, [&] { ran.push_back("third"); });
    });
    // Placed between the two others to show that a throwing runnable is logged and does not stop
    // the ones behind it.
    runOnUiThread(activity, [&] { throw JavaException("java.lang.RuntimeException", "boom"); });
    runOnUiThread(activity, [&] {
        ran.push_back("second");
        JavaClass::forName("OnUi").dispose();
    });

    EXPECT_THAT(ran, IsEmpty()) << "nothing runs before the UI thread gets its turn";
    EXPECT_EQ(bridge->pendingUiWork(), 3u);
    // Three ran: the throwing one counts, and the one posted during this pump does not, as it is
    // left for the next.
    EXPECT_EQ(bridge->pumpUiThread(), 3);
    EXPECT_THAT(ran, ElementsAre("first", "second"));
    EXPECT_TRUE(log.has(engine::LogLevel::Error, "Android UI thread: java.lang.RuntimeException: boom"));
    EXPECT_EQ(bridge->pumpUiThread(), 1);
    EXPECT_THAT(ran, ElementsAre("first", "second", "third"));
    EXPECT_EQ(bridge->pumpUiThread(), 0);

    // Calls made inside a pumped runnable are journaled under Ui, while the first entry, the
    // lookup of P before any pump, is under Main.
    for (const auto& e : bridge->journal()) {
        if (e.op == RecordingBridge::Op::FindClass && e.className == "OnUi") {
            EXPECT_EQ(e.thread, RecordingBridge::Thread::Ui);
        }
    }
    EXPECT_EQ(bridge->journal().front().thread, RecordingBridge::Thread::Main);
    // The runnables' references went as soon as they were posted.
    activity.dispose();
    p.dispose();
    EXPECT_THAT(bridge->liveRefs(), IsEmpty());
}

// An argument that is not a runnable is refused with a Java exception at the call itself, and
// nothing is left in the queue for a later pump.
TEST_F(RecordingBridgeTest, RunOnUiThreadNeedsARunnable) {
    JavaRef activity = bridge->newObject("android.app.Activity");
    bridge->onStatic("P", "a", Value(activity));
    JavaObject a = JavaClass::forName("P").callStatic<JavaObject>("a");
    EXPECT_THROW(a.call("runOnUiThread", 5), JavaException);
    EXPECT_EQ(bridge->pendingUiWork(), 0u);
}

TEST_F(RecordingBridgeTest, HandlersSeeTheTargetAndArguments) {
    // A handler computes its answer from the call's arguments instead of returning a fixed value.
    // std::get needs the exact type held, so the ints 2 and 3 passed below must arrive as ints to
    // give 5.
    bridge->onCall("Counter", "add", [](const RecordingBridge::CallContext& c) -> Value {
        return std::get<int>(c.args[0]) + std::get<int>(c.args[1]);
    });
    bridge->onStatic("Counter", "make", Value(bridge->newObject("Counter")));
    JavaObject counter = JavaClass::forName("Counter").callStatic<JavaObject>("make");
    EXPECT_EQ(counter.call<int>("add", 2, 3), 5);
}

// --- The simulated phone ---------------------------------------------------

TEST_F(RecordingBridgeTest, SimulatedPhoneShowsToastsAndLaunchesKnownApps) {
    // The phone scripts its classes onto the fixture's bridge, so the lookups below need no
    // scripting of their own.
    SimulatedPhone phone(*bridge);
    phone.addLaunchableApp("com.example.maps");

    JavaClass player = JavaClass::forName(kPlayerActivityClass);
    JavaObject activity = player.getStatic<JavaObject>("currentActivity");
    ASSERT_TRUE(bridge->sameObject(activity.ref(), activity.ref()));
    // The two references may differ, so the objects behind them are compared.
    EXPECT_EQ(bridge->objectOf(activity.ref()), bridge->objectOf(phone.activity()));

    JavaObject toast =
        JavaClass::forName("android.widget.Toast").callStatic<JavaObject>("makeText", activity, "Saved", 1);
    toast.call("show");
    EXPECT_THAT(phone.shownToasts(), ElementsAre("Saved"));
    EXPECT_TRUE(log.has(engine::LogLevel::Info, "Android toast: Saved"));

    JavaObject pm = activity.call<JavaObject>("getPackageManager");
    // A package that was not added gives a null intent, seen here as an empty handle rather than
    // an exception. Callers have to test for it, because starting a null intent throws, as the
    // last line shows.
    EXPECT_TRUE(pm.call<JavaObject>("getLaunchIntentForPackage", "com.example.chess").empty());
    JavaObject intent = pm.call<JavaObject>("getLaunchIntentForPackage", "com.example.maps");
    ASSERT_FALSE(intent.empty());
    activity.call("startActivity", intent);
    EXPECT_THAT(phone.startedApps(), ElementsAre("com.example.maps"));
    EXPECT_THROW(activity.call("startActivity", nullptr), JavaException);
}

}  // namespace

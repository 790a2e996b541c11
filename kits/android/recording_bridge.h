#pragma once
// The recording bridge: a small simulated Java world for tests and for
// `--platform android` runs on the desktop.
//
// - Journal: every call, with the thread it ran on, its arguments and its
//   result or thrown exception, also as one text line each:
//     main findClass("android.widget.Toast") -> android.widget.Toast#3
//     ui callStatic(android.widget.Toast#3, "makeText", Activity#2, "Hi", 1) -> Toast#5
//     main call(PackageManager#4, "getLaunchIntentForPackage", "x") throws java.lang.SecurityException: no
//     main release(Toast#5)
//   An object prints as its label (the simple class name unless given) and the
//   reference id; a class prints as its full name and the id.
// - Script: objects made with newObject(), static fields, and per method a
//   result, a thrown Java exception or a handler. An unscripted method returns
//   null; an unscripted static field throws java.lang.NoSuchFieldError; every
//   class exists unless declared missing.
// - UI thread: "runOnUiThread(runnable)" on any object queues the runnable
//   (unless the method is scripted); pumpUiThread() runs what was queued before
//   it began, in order, journaled as "ui". A runnable that throws is reported
//   as an error line and the rest still run.
// - References: every object or class handed out is a new reference, also to
//   an object handed out before; liveRefs() lists those not yet released, and
//   a release of a reference that is not live counts in badReleases().
//
// Single-threaded: the "UI thread" is the caller of pumpUiThread().

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "kits/android/bridge.h"

namespace kits::android {

class RecordingBridge final : public Bridge {
public:
    enum class Thread { Main, Ui };
    enum class Op { FindClass, GetStatic, CallStatic, Call, NewRunnable, Release };

    struct Entry {
        Thread thread;
        Op op;
        std::string className;  ///< the class named, or the class of the target object
        std::string member;     ///< field or method; empty for the other ops
        JavaRef target;         ///< class or object worked on; for Release the reference dropped
        std::vector<Value> args;
        std::optional<Value> result;  ///< empty when it threw, and for Release
        std::string thrown;           ///< "java.lang.X: message" when it threw
        std::string text;             ///< the journal line
    };

    /// What a scripted method sees.
    struct CallContext {
        RecordingBridge& bridge;
        JavaRef target;  ///< the class (static call) or the object
        std::span<const Value> args;
    };
    using Handler = std::function<Value(const CallContext&)>;

    // --- Script -------------------------------------------------------------

    /// A new object of `className` in the simulated world, and a reference to
    /// it that the script holds (never counted in liveRefs). Hand it out as a
    /// result or field value; each caller then gets its own new reference.
    JavaRef newObject(std::string className, std::string label = {});
    /// Sets a static field; an object value is given as a reference from newObject().
    void setStatic(std::string className, std::string field, Value value);
    void onStatic(std::string className, std::string method, Value result);
    void onStatic(std::string className, std::string method, Handler handler);
    void onCall(std::string className, std::string method, Value result);
    void onCall(std::string className, std::string method, Handler handler);
    /// The static (or instance) method throws a Java exception of that class.
    void throwOnStatic(std::string className, std::string method, std::string javaClass, std::string message);
    void throwOnCall(std::string className, std::string method, std::string javaClass, std::string message);
    /// findClass of that name throws java.lang.ClassNotFoundException.
    void missingClass(std::string className);

    // --- Reading back -----------------------------------------------------------

    const std::vector<Entry>& journal() const { return m_journal; }
    std::vector<std::string> journalText() const;
    /// Entries that read or called `member`, in order.
    std::vector<const Entry*> entriesFor(std::string_view member) const;
    void clearJournal() { m_journal.clear(); }

    /// References handed out and not released, in the order they were made.
    std::vector<JavaRef> liveRefs() const;
    int badReleases() const { return m_badReleases; }
    std::size_t pendingUiWork() const { return m_uiQueue.size(); }
    /// True when both are live references to the same object (or class).
    bool sameObject(JavaRef a, JavaRef b) const;
    /// Identity of the object behind a live reference, the same for all its
    /// references; empty for classes, null and dead references.
    std::optional<std::size_t> objectOf(JavaRef ref) const;
    /// The class name of a live reference's object or class; empty when not live.
    std::string classOf(JavaRef ref) const;
    /// The label a reference prints with ("Toast#5"), or "#5 (dead)".
    std::string label(JavaRef ref) const;

    // --- Bridge ---------------------------------------------------------------

    JavaRef findClass(std::string_view fullName) override;
    Value getStatic(JavaRef cls, std::string_view field) override;
    Value callStatic(JavaRef cls, std::string_view method, std::span<const Value> args) override;
    Value call(JavaRef object, std::string_view method, std::span<const Value> args) override;
    JavaRef newRunnable(std::function<void()> callback) override;
    void release(JavaRef ref) noexcept override;
    int pumpUiThread() override;

private:
    struct Instance {
        std::string className;
        std::string label;
        std::function<void()> run;  // runnables only
    };
    struct RefInfo {
        bool isClass = false;
        std::string className;  // for classes
        std::size_t instance = 0;
        bool scriptOwned = false;
    };
    struct Rule {
        Handler handler;
    };
    using RuleKey = std::pair<std::string, std::string>;

    JavaRef mint(RefInfo info);
    const RefInfo& resolve(JavaRef ref, Op op, std::string_view member);
    Value handOut(const Value& value);
    Value invoke(Op op, JavaRef target, std::string_view member, std::span<const Value> args);
    void record(Op op, const std::string& className, std::string_view member, JavaRef target,
                std::span<const Value> args, std::optional<Value> result, std::string thrown);
    std::string text(const Value& value) const;

    std::deque<Instance> m_instances;
    std::unordered_map<std::uint64_t, RefInfo> m_refs;
    std::uint64_t m_nextRef = 1;
    std::map<RuleKey, Rule> m_staticRules;
    std::map<RuleKey, Rule> m_callRules;
    std::map<RuleKey, Value> m_fields;
    std::vector<std::string> m_missingClasses;
    std::deque<std::size_t> m_uiQueue;  // runnable instances
    std::vector<Entry> m_journal;
    Thread m_thread = Thread::Main;
    int m_badReleases = 0;
};

/// A phone for the recording bridge: the player activity in "currentActivity",
/// toasts that are made by "makeText" and, when shown, logged at info level as
/// "Android toast: " + text, and a package manager whose launch intents exist
/// for the apps added here (null for any other). `--platform android` runs use
/// it; tests build on it. Its state is shared with the scripted handlers, so
/// the phone object may go before the bridge.
class SimulatedPhone {
public:
    explicit SimulatedPhone(RecordingBridge& bridge);

    JavaRef activity() const { return m_state->activity; }
    JavaRef packageManager() const { return m_state->packageManager; }
    /// An app with a launcher entry: getLaunchIntentForPackage answers an Intent for it.
    void addLaunchableApp(std::string packageId);
    /// Texts of the toasts shown so far, in order.
    const std::vector<std::string>& shownToasts() const { return m_state->shownToasts; }
    /// Packages started through "startActivity" so far.
    const std::vector<std::string>& startedApps() const { return m_state->startedApps; }

private:
    struct State {
        JavaRef activity;
        JavaRef packageManager;
        std::vector<std::string> launchable;
        std::map<std::size_t, std::string> toastTexts;  // by object identity
        std::map<std::size_t, std::string> intentPackages;
        std::vector<std::string> shownToasts;
        std::vector<std::string> startedApps;
    };
    std::shared_ptr<State> m_state;
};

/// Installs a recording bridge scripted as a SimulatedPhone as the current
/// bridge: the one call a `--platform android` desktop run needs (then
/// kits::android::pumpUiThread() once a frame shows what was posted).
SimulatedPhone installSimulatedPhone();

}  // namespace kits::android

/*
 * Plays the Android side from a script and journals what the game does with it. Script calls fill
 * tables of fields and handlers keyed by class and member name; getStatic, callStatic and call all
 * pass through invoke(), which checks references, looks up the rule, mints a fresh reference for
 * an object result and records the outcome. References are ids in m_refs pointing at entries of
 * m_instances, so an object outlives its references. Runnables posted to the UI thread wait in a
 * queue until pumpUiThread() runs them. The simulated phone at the end is a set of such rules
 * sharing one state.
 */
#include "kits/android/recording_bridge.h"

#include <algorithm>

#include "engine/core/log.h"
#include "kits/android/java.h"

namespace kits::android {

namespace {
// Turns "android.widget.Toast" into "Toast"; a name without a dot comes back whole.
std::string simpleName(std::string_view className) {
    auto dot = className.rfind('.');
    return std::string(dot == std::string_view::npos ? className : className.substr(dot + 1));
}

const char* opName(RecordingBridge::Op op) {
    switch (op) {
        case RecordingBridge::Op::FindClass: return "findClass";
        case RecordingBridge::Op::GetStatic: return "getStatic";
        case RecordingBridge::Op::CallStatic: return "callStatic";
        case RecordingBridge::Op::Call: return "call";
        case RecordingBridge::Op::NewRunnable: return "newRunnable";
        case RecordingBridge::Op::Release: return "release";
    }
    return "?";
}

// Going through describe() gives names the same quoting and escaping as string arguments in the
// journal.
std::string quotedName(std::string_view name) { return describe(Value(std::string(name))); }

// Restores the journal's thread tag however the UI work ends.
class ThreadTag {
public:
    // m_saved copies the tag before the body overwrites it, so nested tags unwind to the value
    // each one found.
    ThreadTag(RecordingBridge::Thread& tag, RecordingBridge::Thread value) : m_tag(tag), m_saved(tag) { tag = value; }
    ~ThreadTag() { m_tag = m_saved; }

private:
    RecordingBridge::Thread& m_tag;
    RecordingBridge::Thread m_saved;
};
}  // namespace

// --- Script -------------------------------------------------------------------

JavaRef RecordingBridge::newObject(std::string className, std::string label) {
    // The default label is the short class name, which makes journal lines read like "Activity#1".
    if (label.empty()) label = simpleName(className);
    m_instances.push_back({std::move(className), std::move(label), {}});
    // The reference is marked script-owned: liveRefs() leaves it out, and a release of it by the
    // game counts as a bad release.
    return mint({false, {}, m_instances.size() - 1, true});
}

void RecordingBridge::setStatic(std::string className, std::string field, Value value) {
    // Setting the same field again replaces its value. An object stored here stays the script's;
    // getStatic() gives the reader a new reference to it.
    m_fields[{std::move(className), std::move(field)}] = std::move(value);
}

void RecordingBridge::onStatic(std::string className, std::string method, Value result) {
    onStatic(std::move(className), std::move(method), [result](const CallContext&) { return result; });
}

void RecordingBridge::onStatic(std::string className, std::string method, Handler handler) {
    // The latest rule for a class and method replaces an earlier one.
    m_staticRules[{std::move(className), std::move(method)}] = {std::move(handler)};
}

void RecordingBridge::onCall(std::string className, std::string method, Value result) {
    onCall(std::move(className), std::move(method), [result](const CallContext&) { return result; });
}

void RecordingBridge::onCall(std::string className, std::string method, Handler handler) {
    m_callRules[{std::move(className), std::move(method)}] = {std::move(handler)};
}

void RecordingBridge::throwOnStatic(std::string className, std::string method, std::string javaClass,
                                    std::string message) {
    // The failure is an ordinary handler that throws, so invoke() journals it and passes it on to
    // the caller like other errors.
    onStatic(std::move(className), std::move(method), [javaClass, message](const CallContext&) -> Value {
        throw JavaException(javaClass, message);
    });
}

void RecordingBridge::throwOnCall(std::string className, std::string method, std::string javaClass,
                                  std::string message) {
    onCall(std::move(className), std::move(method), [javaClass, message](const CallContext&) -> Value {
        throw JavaException(javaClass, message);
    });
}

void RecordingBridge::missingClass(std::string className) { m_missingClasses.push_back(std::move(className)); }

// --- Reading back ---------------------------------------------------------------

std::vector<std::string> RecordingBridge::journalText() const {
    std::vector<std::string> lines;
    lines.reserve(m_journal.size());
    for (const auto& e : m_journal) lines.push_back(e.text);
    return lines;
}

std::vector<const RecordingBridge::Entry*> RecordingBridge::entriesFor(std::string_view member) const {
    std::vector<const Entry*> out;
    // Matches the exact method or field name. Class lookups, new runnables and releases are
    // recorded with an empty member, so their names do not match here.
    for (const auto& e : m_journal)
        if (e.member == member) out.push_back(&e);
    return out;
}

std::vector<JavaRef> RecordingBridge::liveRefs() const {
    std::vector<JavaRef> out;
    // What remains are references handed to the game and not yet released, which is how a leak
    // shows up.
    for (const auto& [id, info] : m_refs)
        if (!info.scriptOwned) out.push_back(JavaRef{id});
    // Ids grow as references are minted, so sorting by id lists them in order of creation.
    std::sort(out.begin(), out.end(), [](JavaRef a, JavaRef b) { return a.id < b.id; });
    return out;
}

std::optional<std::size_t> RecordingBridge::objectOf(JavaRef ref) const {
    auto it = m_refs.find(ref.id);
    // The result is the index in m_instances, equal for all references to one object. Classes have
    // no instance, and a dead reference no longer tells which object it named.
    if (it == m_refs.end() || it->second.isClass) return std::nullopt;
    return it->second.instance;
}

bool RecordingBridge::sameObject(JavaRef a, JavaRef b) const {
    auto ia = m_refs.find(a.id), ib = m_refs.find(b.id);
    // A dead reference matches nothing, not even itself.
    if (ia == m_refs.end() || ib == m_refs.end()) return false;
    const RefInfo &x = ia->second, &y = ib->second;
    if (x.isClass != y.isClass) return false;
    // Each findClass() call mints its own reference, so classes are compared by name rather than
    // by id.
    return x.isClass ? x.className == y.className : x.instance == y.instance;
}

std::string RecordingBridge::classOf(JavaRef ref) const {
    auto it = m_refs.find(ref.id);
    if (it == m_refs.end()) return {};
    // For a class reference this is the name of that class, not "java.lang.Class".
    return it->second.isClass ? it->second.className : m_instances[it->second.instance].className;
}

std::string RecordingBridge::label(JavaRef ref) const {
    if (!ref) return "null";
    auto it = m_refs.find(ref.id);
    std::string id = "#" + std::to_string(ref.id);
    if (it == m_refs.end()) return id + " (dead)";
    // An object reads "Toast#7" and a class "android.widget.Toast#3".
    return (it->second.isClass ? it->second.className : m_instances[it->second.instance].label) + id;
}

// --- Bridge -------------------------------------------------------------------

JavaRef RecordingBridge::findClass(std::string_view fullName) {
    std::string name(fullName);
    // Classes exist unless the script declared them missing, so a test need not list the ones it
    // uses.
    if (std::find(m_missingClasses.begin(), m_missingClasses.end(), name) != m_missingClasses.end()) {
        JavaException e("java.lang.ClassNotFoundException", name);
        record(Op::FindClass, name, {}, {}, {}, std::nullopt, e.what());
        throw e;
    }
    JavaRef ref = mint({true, name, 0, false});
    record(Op::FindClass, name, {}, ref, {}, Value(ref), {});
    return ref;
}

Value RecordingBridge::getStatic(JavaRef cls, std::string_view field) {
    return invoke(Op::GetStatic, cls, field, {});
}

Value RecordingBridge::callStatic(JavaRef cls, std::string_view method, std::span<const Value> args) {
    return invoke(Op::CallStatic, cls, method, args);
}

Value RecordingBridge::call(JavaRef object, std::string_view method, std::span<const Value> args) {
    return invoke(Op::Call, object, method, args);
}

JavaRef RecordingBridge::newRunnable(std::function<void()> callback) {
    // The callback is stored with the instance rather than the reference, so it can still run
    // after the caller has released the runnable.
    m_instances.push_back({"java.lang.Runnable", "Runnable", std::move(callback)});
    JavaRef ref = mint({false, {}, m_instances.size() - 1, false});
    record(Op::NewRunnable, "java.lang.Runnable", {}, ref, {}, Value(ref), {});
    return ref;
}

void RecordingBridge::release(JavaRef ref) noexcept {
    if (!ref) return;
    try {
        auto it = m_refs.find(ref.id);
        // Releasing twice, or releasing a script-owned reference, is counted and journalled
        // instead of thrown, since release() is noexcept. A script-owned reference stays valid.
        if (it == m_refs.end() || it->second.scriptOwned) {
            ++m_badReleases;
            Entry e{m_thread, Op::Release, {}, {}, ref, {}, std::nullopt, "not a live reference", {}};
            e.text = std::string(m_thread == Thread::Ui ? "ui " : "main ") + "release(#" + std::to_string(ref.id) +
                     ") not a live reference";
            m_journal.push_back(std::move(e));
            return;
        }
        // Journal before erasing: both classOf() and the label in the line look the reference up
        // in m_refs.
        record(Op::Release, classOf(ref), {}, ref, {}, std::nullopt, {});
        m_refs.erase(it);
    } catch (...) {
        // Out of memory while journaling; the reference is dropped all the same.
        m_refs.erase(ref.id);
    }
}

int RecordingBridge::pumpUiThread() {
    ThreadTag tag(m_thread, Thread::Ui);
    // Work posted while this pump runs waits for the next one, as on a looper.
    std::size_t count = m_uiQueue.size();
    // With two items queued, of which the first posts a third, this runs two, returns 2 and leaves
    // the third queued.
    for (std::size_t i = 0; i < count; ++i) {
        std::size_t instance = m_uiQueue.front();
        // The item leaves the queue before it runs, so one that throws is not run again.
        m_uiQueue.pop_front();
        try {
            m_instances[instance].run();
        } catch (const std::exception& e) {
            // An exception ends only its own item; the rest of the batch still runs, and the
            // failed one is included in the returned count.
            engine::Log::error(std::string("Android UI thread: ") + e.what());
        }
    }
    return static_cast<int>(count);
}

// --- Internals ----------------------------------------------------------------

JavaRef RecordingBridge::mint(RefInfo info) {
    // Ids are not reused, so a released reference stays recognisably dead instead of naming a
    // newer object.
    JavaRef ref{m_nextRef++};
    m_refs.emplace(ref.id, std::move(info));
    return ref;
}

const RecordingBridge::RefInfo& RecordingBridge::resolve(JavaRef ref, Op op, std::string_view member) {
    // Null fails as Java would, with a JavaException. A dead id is a mistake in handling
    // references, so it gets a plain BridgeError.
    if (!ref) throw JavaException("java.lang.NullPointerException", std::string(member) + " on a null reference");
    auto it = m_refs.find(ref.id);
    if (it == m_refs.end())
        throw BridgeError("Android bridge: " + std::string(opName(op)) + " " + std::string(member) + " on #" +
                          std::to_string(ref.id) + ", which is not a live reference");
    return it->second;
}

// Gives the caller a reference of its own to an object the script returned. If the script holds
// #2, the caller may receive #9 for the same object; releasing #9 leaves #2 usable for the next
// call. Values other than references pass through unchanged.
Value RecordingBridge::handOut(const Value& value) {
    auto* ref = std::get_if<JavaRef>(&value);
    if (!ref) return value;
    auto it = m_refs.find(ref->id);
    if (it == m_refs.end())
        throw BridgeError("Android bridge: script result #" + std::to_string(ref->id) + " is not a live reference");
    RefInfo copy = it->second;
    copy.scriptOwned = false;
    return mint(std::move(copy));
}

Value RecordingBridge::invoke(Op op, JavaRef target, std::string_view member, std::span<const Value> args) {
    // Declared outside the try so that the catch can journal it; it stays empty when the target
    // itself could not be resolved.
    std::string className;
    try {
        const RefInfo& info = resolve(target, op, member);
        // Instance calls need an object, the other two operations a class. A call on a class
        // compares true with true and a static call on an object false with false; both throw.
        if ((op == Op::Call) == info.isClass)
            throw BridgeError("Android bridge: " + std::string(opName(op)) + " " + std::string(member) + " on " +
                              label(target) + (info.isClass ? ", which is a class" : ", which is not a class"));
        className = info.isClass ? info.className : m_instances[info.instance].className;
        // Null references are valid arguments; a non-null one must still be live.
        for (const Value& arg : args)
            if (auto* r = std::get_if<JavaRef>(&arg); r && *r && !m_refs.count(r->id))
                throw BridgeError("Android bridge: argument #" + std::to_string(r->id) + " of " +
                                  std::string(member) + " is not a live reference");

        // The lookup uses the object's exact class name. Rules for a superclass are not consulted.
        RuleKey key{className, std::string(member)};
        // A method without a rule or built-in behaviour quietly returns null, whereas an
        // unscripted field throws.
        Value result = nullptr;
        if (op == Op::GetStatic) {
            auto field = m_fields.find(key);
            if (field == m_fields.end()) throw JavaException("java.lang.NoSuchFieldError", std::string(member));
            result = field->second;
        } else {
            auto& rules = op == Op::CallStatic ? m_staticRules : m_callRules;
            std::size_t instance = info.instance;
            // Script rules come first, so a test can override the built-in runOnUiThread and run.
            if (auto rule = rules.find(key); rule != rules.end()) {
                result = rule->second.handler(CallContext{*this, target, args});
            } else if (op == Op::Call && member == "runOnUiThread" && args.size() == 1) {
                auto runnable = objectOf(std::holds_alternative<JavaRef>(args[0]) ? std::get<JavaRef>(args[0]) : JavaRef{});
                // An argument that is not an object leaves runnable empty, and an ordinary object
                // has no callback; both are refused before anything is queued.
                if (!runnable || !m_instances[*runnable].run)
                    throw JavaException("java.lang.IllegalArgumentException", "runOnUiThread needs a Runnable");
                // Queueing the instance index, not the reference, lets the caller dispose its
                // runnable straight after posting, as kits::android::runOnUiThread() does.
                m_uiQueue.push_back(*runnable);
            } else if (op == Op::Call && member == "run" && m_instances[instance].run) {
                // A direct run() executes at once, under the current thread tag.
                m_instances[instance].run();
            }
        }
        // This precedes record() so that the journal shows the id the caller receives. Calls made
        // inside a handler or runnable have been journalled by now and appear before this entry.
        result = handOut(result);
        record(op, className, member, target, args, result, {});
        return result;
    } catch (const std::exception& e) {
        record(op, className, member, target, args, std::nullopt, e.what());
        // The bare rethrow keeps the exception's own type, so callers can still catch
        // JavaException.
        throw;
    }
}

void RecordingBridge::record(Op op, const std::string& className, std::string_view member, JavaRef target,
                             std::span<const Value> args, std::optional<Value> result, std::string thrown) {
    // Builds lines such as: main callStatic(android.widget.Toast#3, "makeText", Activity#4, "hi",
    // 1) -> Toast#6. Labels are resolved now, so the text stays readable after the references are
    // released.
    std::string line = m_thread == Thread::Ui ? "ui " : "main ";
    line += opName(op);
    line += '(';
    switch (op) {
        case Op::FindClass: line += quotedName(className); break;
        case Op::NewRunnable: break;
        case Op::Release: line += label(target); break;
        default:
            line += label(target) + ", " + quotedName(member);
            for (const Value& arg : args) line += ", " + text(arg);
    }
    line += ')';
    // An error takes the place of a result. A method that returned nothing still shows "-> null",
    // because its result is a Java null rather than absent.
    if (!thrown.empty()) line += " throws " + thrown;
    else if (result && op != Op::Release) line += " -> " + text(*result);

    // The arguments are copied because the span only views the caller's storage.
    m_journal.push_back(Entry{m_thread, op, className, std::string(member), target,
                              std::vector<Value>(args.begin(), args.end()), std::move(result), std::move(thrown),
                              std::move(line)});
}

std::string RecordingBridge::text(const Value& value) const {
    // References need the bridge's tables to be named; describe() alone would print just the id.
    if (auto* ref = std::get_if<JavaRef>(&value)) return label(*ref);
    return describe(value);
}

// --- Simulated phone ----------------------------------------------------------

SimulatedPhone::SimulatedPhone(RecordingBridge& bridge) : m_state(std::make_shared<State>()) {
    // The handlers below share ownership of the state, so they keep working however long the
    // SimulatedPhone handle itself lives.
    auto state = m_state;
    state->activity = bridge.newObject("android.app.Activity");
    state->packageManager = bridge.newObject("android.content.pm.PackageManager");
    bridge.setStatic(std::string(kPlayerActivityClass), "currentActivity", state->activity);
    bridge.onCall("android.app.Activity", "getPackageManager", state->packageManager);

    auto textArg = [](const RecordingBridge::CallContext& c, std::size_t i) {
        // Strings come back without quotes, other values as describe() prints them, and a missing
        // argument as empty text.
        if (i >= c.args.size()) return std::string();
        if (auto* s = std::get_if<std::string>(&c.args[i])) return *s;
        return describe(c.args[i]);
    };
    bridge.onStatic("android.widget.Toast", "makeText", [state, textArg](const RecordingBridge::CallContext& c) -> Value {
        JavaRef toast = c.bridge.newObject("android.widget.Toast");
        // Keyed by object, not by reference: the game receives a different id for this toast, yet
        // show() finds the text through the same instance index.
        state->toastTexts[*c.bridge.objectOf(toast)] = textArg(c, 1);
        return toast;
    });
    bridge.onCall("android.widget.Toast", "show", [state](const RecordingBridge::CallContext& c) -> Value {
        // A toast that did not come from makeText has no entry, and the lookup creates an empty
        // text for it.
        const std::string& text = state->toastTexts[c.bridge.objectOf(c.target).value_or(0)];
        state->shownToasts.push_back(text);
        engine::Log::info("Android toast: " + engine::printable(text));
        return nullptr;
    });
    bridge.onCall("android.content.pm.PackageManager", "getLaunchIntentForPackage",
                  [state, textArg](const RecordingBridge::CallContext& c) -> Value {
                      std::string package = textArg(c, 0);
                      // An app that was not added yields a null intent, which the game can take as
                      // "not installed".
                      if (std::find(state->launchable.begin(), state->launchable.end(), package) ==
                          state->launchable.end())
                          return nullptr;
                      JavaRef intent = c.bridge.newObject("android.content.Intent");
                      state->intentPackages[*c.bridge.objectOf(intent)] = package;
                      return intent;
                  });
    bridge.onCall("android.app.Activity", "startActivity", [state](const RecordingBridge::CallContext& c) -> Value {
        std::optional<std::size_t> intent;
        if (!c.args.empty())
            if (auto* r = std::get_if<JavaRef>(&c.args[0])) intent = c.bridge.objectOf(*r);
        // Only intents made by getLaunchIntentForPackage have a package on record; a missing, null
        // or other argument throws as an unknown activity.
        if (!intent || !state->intentPackages.count(*intent))
            throw JavaException("android.content.ActivityNotFoundException", "no activity for this intent");
        state->startedApps.push_back(state->intentPackages[*intent]);
        return nullptr;
    });
}

// The handler reads this list at call time, so apps can be added after the phone is installed.
void SimulatedPhone::addLaunchableApp(std::string packageId) { m_state->launchable.push_back(std::move(packageId)); }

SimulatedPhone installSimulatedPhone() { return SimulatedPhone(installBridge(std::make_unique<RecordingBridge>())); }

}  // namespace kits::android

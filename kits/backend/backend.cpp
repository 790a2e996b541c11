/*
 * Runs remote configuration, analytics, the dependency check and deep links over two process-wide
 * singletons, each behind its own lock. A fetch runs on a worker, fills a fetched set from a URL,
 * a file or the disk cache, and ActivateFetched later copies that set to the active one GetValue
 * reads. An event goes to the in-memory journal, then to the JSON-lines file, then to the durable
 * queue, from which the uploader sends when pump, flush or close ticks it. Where both locks are
 * held, the outbox lock is taken first and the state lock inside it.
 */
#include "kits/backend/backend.h"

#include <array>
#include <atomic>
#include <chrono>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <thread>

#include "engine/core/log.h"
#include "engine/device/files.h"
#include "engine/core/statics.h"
#include "engine/core/world.h"
#include "kits/backend/analytics.h"
#include "kits/backend/dynamic_links.h"
#include "kits/backend/event_queue.h"
#include "kits/backend/event_upload.h"
#include "kits/backend/fetch.h"
#include "kits/backend/remote_config.h"

namespace kits::backend {

namespace {

using Values = std::map<std::string, std::string>;

// Workers read the setup and write the fetched set, so both sit behind one lock.
struct State {
    // Not recursive: a function holding it must not call setupCopy() or userPropertiesJson(),
    // which lock it again. Several callers use a small block to let it go first.
    std::mutex mutex;
    BackendSetup setup;
    // Workers write this set; GetValue does not see it until ActivateFetched copies it to
    // `active`.
    Values fetched;
    Values active;
    std::vector<AnalyticsEvent> journal;
    std::map<std::string, std::string> userProperties;
    std::vector<DynamicLinks::Handler> linkHandlers;
    // Atomic because the two counters are raised and read without the mutex.
    std::atomic<int> checks{0};
    std::atomic<int> fetches{0};
};

// The queue and its uploader: game thread, apart from the state's lock so a
// commit never holds up a worker reading the setup.
struct Outbox {
    // Recursive because the observer runs inside LogEvent with this lock held, and may call back
    // into queue() or uploader() on the same thread.
    std::recursive_mutex mutex;
    // True once opening was tried, also when no uploader came of it. Cleared by configure and
    // resetState so that the next use opens again.
    bool opened = false;
    std::unique_ptr<EventQueue> queue;
    // Holds a reference to `*queue`, so it has to be destroyed before the queue is.
    std::unique_ptr<EventUploader> uploader;
    Analytics::QueueObserver observer;
};

Outbox& outbox() {
    // A function-local static is built on the first call, so code running during static
    // initialisation still meets a constructed object.
    static Outbox o;
    return o;
}

State& state() {
    static State s;
    return s;
}

// Returns a copy so that callers and workers can go on using the setup without the lock,
// unaffected by a later configure.
BackendSetup setupCopy() {
    std::lock_guard lock(state().mutex);
    return state().setup;
}

void resetState() {
    // Has to come before the locks below: a worker finishing its fetch takes the state lock, so
    // waiting with it held would deadlock.
    waitIdle();  // no worker may write into the next process's state
    {
        // The block ends the outbox lock before the state lock is taken.
        Outbox& o = outbox();
        std::lock_guard lock(o.mutex);
        o.uploader.reset();  // joins a request in flight
        o.queue.reset();
        o.opened = false;
        o.observer = nullptr;
    }
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.setup = BackendSetup{};
    s.fetched.clear();
    s.active.clear();
    s.journal.clear();
    s.userProperties.clear();
    s.linkHandlers.clear();
    s.checks = 0;
    s.fetches = 0;
}

// The value is of no interest; its initialiser registers resetState, and the attribute silences
// the warning about an unread constant.
[[maybe_unused]] const bool kRegistered = [] {
    engine::Statics::add(resetState);
    return true;
}();

// Wall clock, not steady clock: the result is stored in the cache file and compared in a later
// run, where a steady clock's zero point may differ.
double wallSeconds() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

double gameTime() {
    engine::World* world = engine::World::currentOrNull();
    return world ? world->time() : 0.0;
}

// ---- remote configuration sources ----

bool isUrl(std::string_view source) {
    // The match is case-sensitive, and whatever fails it is taken as a file path by FetchAsync.
    return source.starts_with("http://") || source.starts_with("https://");
}

// Without blocking: a FIFO named as the remote configuration would stall the fetch for good.
bool readFile(const std::filesystem::path& path, std::size_t limit, std::string& out, std::string& reason) {
    std::error_code ec;
    // symlink_status looks at the link itself, so a dangling link passes here and is left to
    // readRegular. The error_code overload keeps a failed lookup from throwing.
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, ec))) {
        reason = "\"" + path.string() + "\" is not a readable file";
        return false;
    }
    return engine::files::readRegular(path, limit, out, reason);
}

// ---- the cache of the last good set ----

std::filesystem::path cachePath(const BackendSetup& setup) { return setup.dataDir / RemoteConfig::kCacheFileName; }

// Fills `values` and `fetchedAt` only when it returns true. A missing or unreadable file gives a
// quiet false; a file with the wrong content is also logged.
bool loadCache(const BackendSetup& setup, Values& values, double& fetchedAt) {
    if (setup.dataDir.empty()) return false;
    std::string text, reason;
    // The cache wraps the values in an outer object with indentation, so it can be longer than the
    // text fetched. With a fetch limit of 1000, up to 2000 is read here.
    if (!readFile(cachePath(setup), setup.fetchSizeLimit * 2, text, reason)) return false;
    // The file is outside input like any other: read without throwing, all of it or none.
    const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
    // Gives null both for a missing member and for a text that did not parse, since a discarded
    // value is not an object.
    auto member = [&json](const char* name) {
        auto it = json.is_object() ? json.find(name) : json.end();
        return it == json.end() ? nullptr : &*it;
    };
    const nlohmann::json* at = member("fetchedAt");
    const nlohmann::json* held = member("values");
    // Collected apart from the output so that one bad value leaves the caller's set untouched.
    Values read;
    bool whole = at && at->is_number() && held && held->is_object();
    if (whole)
        for (const auto& [key, value] : held->items()) {
            if (!value.is_string()) {
                whole = false;
                break;
            }
            read[key] = value.get<std::string>();
        }
    if (!whole) {
        engine::Log::error("Remote configuration cache " + cachePath(setup).string() + " is unreadable; ignored");
        return false;
    }
    fetchedAt = at->get<double>();
    values = std::move(read);
    return true;
}

void saveCache(const BackendSetup& setup, const Values& values) {
    if (setup.dataDir.empty()) return;
    nlohmann::json json{{"fetchedAt", wallSeconds()}, {"values", values}};
    std::filesystem::path path = cachePath(setup);
    std::filesystem::path temp = path;
    temp += ".tmp";
    {
        // The inner block closes the stream before the rename. If writing fails, the return leaves
        // the previous cache in place.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << json.dump(1) << '\n';
        if (!out.flush()) {
            engine::Log::error("Cannot write the remote configuration cache " + temp.string());
            return;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);  // readers see the old file or the new one, never half
    if (ec) engine::Log::error("Cannot replace the remote configuration cache " + path.string() + ": " + ec.message());
}

void appendAnalyticsLine(const nlohmann::json& line) {
    BackendSetup setup = setupCopy();
    if (setup.dataDir.empty()) return;
    // A FIFO or device put in the file's place must not hang the game at its first event.
    std::string reason;
    if (!engine::files::append(setup.dataDir / Analytics::kFileName, line.dump() + '\n', reason))
        engine::Log::error("Cannot append to " + (setup.dataDir / Analytics::kFileName).string() + ": " + reason);
}

// Keeps the type of the value, so an integer 3 is written as 3 and the text "3" as "3" in quotes.
nlohmann::json toJson(const Parameter& p) {
    return std::visit([](const auto& v) { return nlohmann::json(v); }, p.value);
}

// The setup can supply its own clock; otherwise this is the system clock cut to whole
// milliseconds.
double wallMs(const BackendSetup& setup) {
    if (setup.wallClockMs) return setup.wallClockMs();
    using namespace std::chrono;
    return static_cast<double>(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

// World time and the steady clock have unrelated zero points, so two results compare only when
// both come from the same source.
double unscaledNow() {
    if (engine::World* world = engine::World::currentOrNull()) return world->unscaledTime();
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Opens the queue (and the uploader when a URL is set) once. Caller holds the outbox lock.
void openOutbox(Outbox& o) {
    if (o.opened) return;
    // Set before the attempt, so a queue that fails to open on disk is logged once and not tried
    // again on each event.
    o.opened = true;
    BackendSetup setup = setupCopy();
    if (setup.dataDir.empty()) {
        o.queue = EventQueue::inMemory(setup.analyticsLimits);
    } else {
        std::string error;
        o.queue = EventQueue::open(setup.dataDir, setup.analyticsLimits, error);
        if (!o.queue) {
            // The events still go out this run; only their safety across a kill is lost.
            engine::Log::error(error + "; analytics events are queued in memory only");
            o.queue = EventQueue::inMemory(setup.analyticsLimits);
        }
    }
    // Without a URL the queue still collects events, and `uploader` stays null, which pump, flush
    // and close test for.
    if (setup.analyticsUrl.empty()) return;
    UploadSettings upload = setup.analyticsUpload;
    // Overrides whatever URL the upload settings carry.
    upload.url = setup.analyticsUrl;
    UploadTransport transport = setup.analyticsTransport ? setup.analyticsTransport : defaultUploadTransport();
    std::function<double()> jitter = setup.jitter;
    if (!jitter) {
        // std::function needs a copyable callable; through the shared pointer, copies of the
        // lambda draw from one generator instead of repeating its sequence.
        auto generator = std::make_shared<std::mt19937_64>(std::random_device{}());
        jitter = [generator] { return std::uniform_real_distribution<double>(0, 1)(*generator); };
    }
    o.uploader = std::make_unique<EventUploader>(*o.queue, upload, std::move(transport), std::move(jitter));
    engine::Log::info("Analytics upload to " + redactedUrl(upload.url) + " is on; " + std::to_string(o.queue->size()) +
                      " events wait in the queue");
}

std::string userPropertiesJson() {
    std::lock_guard lock(state().mutex);
    // Invalid UTF-8 is replaced instead of making dump throw.
    return nlohmann::json(state().userProperties).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void deliver(const DynamicLinks::Handler& handler, const std::string& url) {
    // Captures copies of the handler and the link, because the queued call can run after the
    // caller's references are gone.
    auto run = [handler, url] { handler(nullptr, DynamicLinkEventArgs{ReceivedDynamicLink{url}}); };
    if (engine::World* world = engine::World::currentOrNull())
        world->mainThreadQueue()->post(run);
    else
        run();
}

}  // namespace

// ---- setup ----

void Backend::configure(BackendSetup setup) {
    {
        // The queue and the upload open again on first use, with the new setup.
        Outbox& o = outbox();
        std::lock_guard lock(o.mutex);
        // The uploader goes first because it refers to the queue. The observer is left in place
        // here, unlike in resetState.
        o.uploader.reset();
        o.queue.reset();
        o.opened = false;
    }
    std::lock_guard lock(state().mutex);
    state().setup = std::move(setup);
}

const BackendSetup& Backend::setup() { return state().setup; }

// ---- dependency check ----

namespace {
// Read in both directions, by statusName and parseStatus. The size must match the list: a larger
// one leaves entries with an empty name, which parseStatus would accept for an empty text.
constexpr std::array<std::pair<DependencyStatus, std::string_view>, 8> kStatusNames{{
    {DependencyStatus::Available, "Available"},
    {DependencyStatus::UnavailableDisabled, "Disabled"},
    {DependencyStatus::UnavailableInvalid, "Invalid"},
    {DependencyStatus::UnavailableMissingDependencies, "MissingDependencies"},
    {DependencyStatus::UnavailablePermission, "Permission"},
    {DependencyStatus::UnavailableUpdating, "Updating"},
    {DependencyStatus::UnavailableUpdateRequired, "UpdateRequired"},
    {DependencyStatus::UnavailableOther, "Other"},
}};
}  // namespace

std::string_view statusName(DependencyStatus status) {
    for (auto& [s, name] : kStatusNames)
        if (s == status) return name;
    // Reached for a value that is not in the table.
    return "Other";
}

// Takes the exact short names of the table: "Disabled" matches, "disabled" and
// "UnavailableDisabled" give nullopt.
std::optional<DependencyStatus> parseStatus(std::string_view name) {
    for (auto& [s, n] : kStatusNames)
        if (n == name) return s;
    return std::nullopt;
}

Task<DependencyStatus> App::CheckAndFixDependenciesAsync() {
    ++state().checks;
    Task<DependencyStatus> task;
    // Read on the calling thread, so a configure made before the worker runs does not change this
    // check's answer.
    std::optional<DependencyStatus> forced = setupCopy().forcedStatus;
    runOnWorker([task, forced] { task.complete(forced.value_or(DependencyStatus::Available)); });
    return task;
}

App& App::DefaultInstance() {
    static App app;
    return app;
}

int App::checksStarted() { return state().checks; }

// ---- remote configuration ----

bool RemoteConfig::parse(std::string_view text, Values& out, std::string& reason) {
    // With exceptions off, bad text comes back as a discarded value, tested next.
    nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded()) {
        reason = "not JSON";
        return false;
    }
    if (!json.is_object()) {
        reason = std::string("a JSON ") + json.type_name() + ", not an object of key and text value";
        return false;
    }
    // `out` is replaced only after each value has passed. For {"a":"1","b":2} the call fails at
    // "b" and the caller does not receive "a" either.
    Values values;
    for (auto& [key, value] : json.items()) {
        if (!value.is_string()) {
            reason = "the value of \"" + key + "\" is a " + value.type_name() + ", not a text";
            return false;
        }
        values[key] = value.get<std::string>();
    }
    out = std::move(values);
    return true;
}

Task<Done> RemoteConfig::FetchAsync(double cacheExpirySeconds) {
    ++state().fetches;
    Task<Done> task;
    BackendSetup setup = setupCopy();
    runOnWorker([task, setup, cacheExpirySeconds] {
        // Replaces the whole fetched set, so keys missing from the new values disappear at the
        // next activation.
        auto keep = [](Values values) {
            std::lock_guard lock(state().mutex);
            state().fetched = std::move(values);
        };
        if (setup.remoteSource.empty()) {
            // No source is a success with an empty set; once activated, GetValue falls back to the
            // defaults.
            keep({});
            task.complete(Done{});
            return;
        }
        Values cached;
        double fetchedAt = 0;
        bool haveCache = loadCache(setup, cached, fetchedAt);
        // With an expiry of 3600, a cache written 600 seconds ago is used without a fetch. An
        // expiry of 0 goes to the source regardless of age.
        if (haveCache && cacheExpirySeconds > 0 && wallSeconds() - fetchedAt < cacheExpirySeconds) {
            keep(std::move(cached));
            task.complete(Done{});
            return;
        }
        // Shared ending of the URL and file routes. It owns copies of the task, setup and cached
        // values, so it does not depend on this lambda's locals. Mutable because it moves the
        // cached values out and rewrites the reason.
        auto settle = [task, setup, keep, haveCache, cached = std::move(cached)](bool read, std::string text,
                                                                                 std::string reason) mutable {
            Values values;
            if (read && parse(text, values, reason)) {
                saveCache(setup, values);
                keep(std::move(values));
                task.complete(Done{});
                return;
            }
            // A failed read brings its own reason; only a parse failure needs the source named in
            // front.
            if (read) reason = setup.remoteSource + " holds " + reason;
            engine::Log::error("Remote configuration fetch failed: " + engine::printable(reason));
            // An expired cache is good enough here. Without one, the fetched set stays as it was.
            if (haveCache) {
                engine::Log::info("Remote configuration: the last fetched values stand in");
                keep(std::move(cached));
            }
            // The task carries the error even when cached values stand in, so a caller can tell
            // this from a fresh fetch.
            task.complete(Done{}, reason);
        };
        if (isUrl(setup.remoteSource)) {
            fetchUrl(setup.remoteSource, setup.fetchTimeoutSeconds, setup.fetchSizeLimit, std::move(settle));
            return;
        }
        std::string text, reason;
        bool read = readFile(setup.remoteSource, setup.fetchSizeLimit, text, reason);
        settle(read, std::move(text), std::move(reason));
    });
    return task;
}

// Copies instead of moving, so a second call without a new fetch compares equal and returns false.
// With "speed" at "1" active and "2" fetched, the first call returns true.
bool RemoteConfig::ActivateFetched() {
    std::lock_guard lock(state().mutex);
    bool changed = state().active != state().fetched;
    state().active = state().fetched;
    return changed;
}

std::string RemoteConfig::GetValue(std::string_view key) {
    std::lock_guard lock(state().mutex);
    const State& s = state();
    std::string k(key);
    // An active value wins even when it is an empty text; the default serves only keys absent from
    // the active set. A key in neither gives an empty text.
    if (auto it = s.active.find(k); it != s.active.end()) return it->second;
    if (auto it = s.setup.defaults.find(k); it != s.setup.defaults.end()) return it->second;
    return {};
}

int RemoteConfig::fetchesStarted() { return state().fetches; }

// ---- analytics ----

std::string Parameter::text() const {
    return std::visit(
        [](const auto& v) -> std::string {
            using V = std::decay_t<decltype(v)>;
            // Strings are returned bare, since dump would add quotes and escapes. Numbers go
            // through dump: 2.0 gives "2.0", and a non-finite double gives "null".
            if constexpr (std::is_same_v<V, std::string>)
                return v;
            else
                return nlohmann::json(v).dump();
        },
        value);
}

void Analytics::LogEvent(std::string_view name) { LogEvent(name, std::vector<Parameter>{}); }

void Analytics::LogEvent(std::string_view name, const Parameter& parameter) {
    LogEvent(name, std::vector<Parameter>{parameter});
}

void Analytics::LogEvent(std::string_view name, const std::vector<Parameter>& parameters) {
    AnalyticsEvent event{gameTime(), std::string(name), parameters};
    nlohmann::json params = nlohmann::json::object();
    // Parameters sharing a name collapse to the last one in the JSON, while the journal entry
    // keeps them all.
    for (const auto& p : parameters) params[p.name] = toJson(p);
    {
        // Released before appendAnalyticsLine, which takes the same lock through setupCopy().
        std::lock_guard lock(state().mutex);
        state().journal.push_back(event);
    }
    appendAnalyticsLine({{"time", event.time}, {"name", event.name}, {"parameters", params}});

    Outbox& o = outbox();
    std::lock_guard lock(o.mutex);
    openOutbox(o);
    // The user properties are captured as they stand now, so a later SetUserProperty does not
    // alter events already queued.
    QueuedEvent queued{event.name, event.time, wallMs(setupCopy()),
                       params.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), userPropertiesJson()};
    // Asked for before the append so the observer can be told the id ahead of the commit. The lock
    // held across both keeps another event from slipping in between.
    const std::string id = o.queue->nextId();
    if (o.observer) o.observer(id, event.name, event.time, false);
    if (o.queue->append(queued) && o.observer) o.observer(id, event.name, event.time, true);
}

void Analytics::SetUserProperty(std::string_view name, std::string_view value) {
    {
        std::lock_guard lock(state().mutex);
        state().userProperties[std::string(name)] = std::string(value);
    }
    // Writes a line to the file but queues nothing; the property reaches the queue with the events
    // logged after it.
    appendAnalyticsLine({{"time", gameTime()}, {"userProperty", name}, {"value", value}});
}

std::vector<AnalyticsEvent> Analytics::journal() {
    std::lock_guard lock(state().mutex);
    return state().journal;
}

void Analytics::pump() {
    Outbox& o = outbox();
    std::lock_guard lock(o.mutex);
    if (!o.opened && setupCopy().analyticsUrl.empty()) return;  // nothing to send: open nothing yet
    openOutbox(o);
    if (o.uploader) o.uploader->tick(unscaledNow());
}

void Analytics::flush() {
    Outbox& o = outbox();
    std::lock_guard lock(o.mutex);
    // Opens nothing: if the outbox was not opened yet, there is no uploader and the call ends
    // here.
    if (!o.uploader) return;
    o.uploader->flush();
    // Ticks at once instead of leaving the send to the next pump.
    o.uploader->tick(unscaledNow());
}

void Analytics::close() {
    Outbox& o = outbox();
    std::lock_guard lock(o.mutex);
    if (!o.opened && setupCopy().analyticsUrl.empty()) return;
    openOutbox(o);
    if (!o.uploader) return;
    // A closing game waits a little for the last batches, never its whole time-out.
    using namespace std::chrono;
    // A time-out of 10 seconds gives a budget of 3, one of 1 second gives 1.
    const double budget = std::min(3.0, o.uploader->settings().timeoutSeconds);
    // World time does not advance while this loop blocks the game thread, so the uploader's clock
    // is this base plus the steady time elapsed.
    const double base = unscaledNow();
    const auto start = steady_clock::now();
    o.uploader->flush();
    for (;;) {
        const double elapsed = duration<double>(steady_clock::now() - start).count();
        o.uploader->tick(base + elapsed);
        // A back-off reaching past the current moment means a send has failed; waiting it out
        // would hold up the exit.
        const bool backingOff = o.uploader->backoffUntil() > base + elapsed;
        // Even an empty queue is not enough while a request is in flight.
        if (!o.uploader->inFlight() && (o.queue->size() == 0 || backingOff)) return;
        // Tested after the tick, so at least one tick is made however small the budget.
        if (elapsed > budget) return;
        std::this_thread::sleep_for(milliseconds(5));
    }
}

// The outbox keeps ownership: the pointer dies with the next configure or resetState. The same
// holds for uploader().
EventQueue* Analytics::queue() {
    Outbox& o = outbox();
    std::lock_guard lock(o.mutex);
    openOutbox(o);
    return o.queue.get();
}

EventUploader* Analytics::uploader() {
    Outbox& o = outbox();
    std::lock_guard lock(o.mutex);
    openOutbox(o);
    return o.uploader.get();
}

// An empty function turns the reports off, as LogEvent tests the observer before each call.
void Analytics::setQueueObserver(QueueObserver observer) {
    Outbox& o = outbox();
    std::lock_guard lock(o.mutex);
    o.observer = std::move(observer);
}

// A property set to an empty text and one not set give the same answer.
std::string Analytics::userProperty(std::string_view name) {
    std::lock_guard lock(state().mutex);
    auto it = state().userProperties.find(std::string(name));
    return it == state().userProperties.end() ? std::string() : it->second;
}

// ---- deep links ----

void DynamicLinks::addDynamicLinkReceived(Handler handler) {
    // Copied out under the lock and delivered after it: without a world the handler runs right
    // here, and one that calls deliveredLink() would deadlock if the lock were still held.
    std::optional<std::string> link;
    {
        std::lock_guard lock(state().mutex);
        state().linkHandlers.push_back(handler);
        link = state().setup.deepLink;
    }
    if (link) deliver(handler, *link);
}

std::string DynamicLinks::deliveredLink() {
    std::lock_guard lock(state().mutex);
    return state().setup.deepLink.value_or("");
}

}  // namespace kits::backend

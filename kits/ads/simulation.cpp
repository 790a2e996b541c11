/*
 * Decides how the simulated ad networks answer and records what they did. Settings are read from
 * JSON into a struct, then installed by a separate configure call; forced outcomes sit beside them
 * and take precedence when a load is decided. Both networks write to one journal, stamped with the
 * world's unscaled time. Settings, forced outcomes, random generator and journal share one static
 * State, with no locking around it.
 */
#include "kits/ads/simulation.h"

#include <cmath>
#include <random>

#include <nlohmann/json.hpp>

#include "engine/core/statics.h"
#include "engine/core/world.h"

namespace kits::ads {

namespace {

struct State {
    SimulationSettings settings;
    // Indexed by the numeric value of Format, so a new format needs a larger array and its own
    // case in nextLoad, which treats everything else as rewarded.
    std::optional<ForcedOutcome> forced[3];
    std::optional<bool> forcedVideo, forcedRewardedVideo;
    // Our own generator: fill draws must not shift the game's random sequence.
    std::mt19937_64 random{0x5eed0ad5ULL};
    std::vector<JournalEntry> journal;
};

engine::Static<State> s_state{};

using json = nlohmann::json;

// A missing key counts as success and leaves out as it was, which is how defaults survive. out is
// written only after type and range have passed; both bounds are allowed.
bool readNumber(const json& parent, const char* key, const std::string& where, double low, double high, double& out,
                std::string& error) {
    auto it = parent.find(key);
    if (it == parent.end()) return true;
    if (!it->is_number()) return error = where + key + " expects a number", false;
    double v = it->get<double>();
    if (!std::isfinite(v) || v < low || v > high) {
        error = where + key + " must be a number from " + std::to_string(static_cast<long long>(low)) + " to " +
                std::to_string(static_cast<long long>(high));
        return false;
    }
    out = v;
    return true;
}

bool readFormat(const json& parent, const char* key, FormatSimulation& out, std::string& error) {
    auto it = parent.find(key);
    if (it == parent.end()) return true;
    const std::string where = std::string("adSimulation.A.") + key + ".";
    if (!it->is_object()) return error = where.substr(0, where.size() - 1) + " expects an object", false;
    if (!readNumber(*it, "fillRate", where, 0, 1, out.fillRate, error)) return false;
    if (!readNumber(*it, "latency", where, 0, 3600, out.latency, error)) return false;
    if (auto f = it->find("failure"); f != it->end()) {
        if (!f->is_string()) return error = where + "failure expects a text", false;
        out.failure = f->get<std::string>();
    }
    return true;
}

bool readPlacement(const json& parent, const char* key, PlacementSimulation& out, std::string& error) {
    auto it = parent.find(key);
    if (it == parent.end()) return true;
    const std::string where = std::string("adSimulation.B.") + key + ".";
    if (!it->is_object()) return error = where.substr(0, where.size() - 1) + " expects an object", false;
    if (auto r = it->find("ready"); r != it->end()) {
        if (!r->is_boolean()) return error = where + "ready expects true or false", false;
        out.ready = r->get<bool>();
    }
    return readNumber(*it, "readyAfter", where, 0, 3600, out.readyAfter, error);
}

}  // namespace

const char* formatName(Format format) {
    switch (format) {
        case Format::Banner: return "banner";
        case Format::Interstitial: return "interstitial";
        case Format::Rewarded: return "rewarded";
    }
    return "?";
}

// Compares with formatName, so both directions share one spelling; the match is exact and out
// keeps its value when nothing fits.
bool parseFormat(std::string_view text, Format& out) {
    for (Format f : {Format::Banner, Format::Interstitial, Format::Rewarded})
        if (text == formatName(f)) return out = f, true;
    return false;
}

const SimulationSettings& Simulation::settings() { return s_state->settings; }
void Simulation::configure(SimulationSettings settings) { s_state->settings = std::move(settings); }

bool Simulation::parseDeployment(std::string_view text, SimulationSettings& out, std::string& error) {
    // With exceptions turned off, malformed text gives a discarded value, which the next line
    // turns into an error.
    json root = json::parse(text, nullptr, false);
    if (root.is_discarded() || !root.is_object()) return error = "the deployment settings are not a JSON object", false;
    auto sim = root.find("adSimulation");
    if (sim == root.end()) return true;
    if (!sim->is_object()) return error = "adSimulation expects an object", false;
    // All reading goes into a copy, because a later key may fail after earlier ones were already
    // stored; out is replaced only when everything has passed.
    SimulationSettings s = out;
    if (auto a = sim->find("A"); a != sim->end()) {
        if (!a->is_object()) return error = "adSimulation.A expects an object", false;
        if (!readFormat(*a, "banner", s.banner, error) || !readFormat(*a, "interstitial", s.interstitial, error) ||
            !readFormat(*a, "rewarded", s.rewarded, error) ||
            !readNumber(*a, "closeAfter", "adSimulation.A.", 0, 3600, s.closeAfter, error))
            return false;
    }
    if (auto b = sim->find("B"); b != sim->end()) {
        if (!b->is_object()) return error = "adSimulation.B expects an object", false;
        if (!readPlacement(*b, "video", s.video, error) || !readPlacement(*b, "rewardedVideo", s.rewardedVideo, error))
            return false;
    }
    out = std::move(s);
    return true;
}

void Simulation::force(Format format, ForcedOutcome outcome) {
    s_state->forced[static_cast<int>(format)] = std::move(outcome);
}

bool Simulation::forcePlacement(std::string_view placement, bool ready) {
    if (placement == "video") s_state->forcedVideo = ready;
    else if (placement == "rewardedVideo") s_state->forcedRewardedVideo = ready;
    else return false;
    return true;
}

std::optional<bool> Simulation::forcedPlacement(std::string_view placement) {
    if (placement == "video") return s_state->forcedVideo;
    if (placement == "rewardedVideo") return s_state->forcedRewardedVideo;
    return std::nullopt;
}

LoadOutcome Simulation::nextLoad(Format format) {
    const SimulationSettings& s = s_state->settings;
    const FormatSimulation& f =
        format == Format::Banner ? s.banner : format == Format::Interstitial ? s.interstitial : s.rewarded;
    LoadOutcome out;
    out.latency = f.latency;
    if (const auto& forced = s_state->forced[static_cast<int>(format)]) {
        out.filled = forced->kind == ForcedOutcome::Kind::Fill;
        // Fail brings its own text, while NoFill borrows the format's configured one. Fill clears
        // it below, so error is empty whenever an ad is delivered.
        out.error = forced->kind == ForcedOutcome::Kind::Fail ? forced->failure : f.failure;
        if (out.filled) out.error.clear();
        return out;
    }
    // A sure fill takes no random number, so the generator's sequence moves only for rates
    // strictly between 0 and 1.
    if (f.fillRate >= 1) return out;
    // The draw lies in 0 up to but not including 1: at a rate of 0.25, a draw of 0.1 fills and
    // 0.25 does not.
    bool filled = f.fillRate > 0 && std::uniform_real_distribution<double>(0, 1)(s_state->random) < f.fillRate;
    out.filled = filled;
    if (!filled) out.error = f.failure;
    return out;
}

std::string JournalEntry::describe() const {
    std::string out = network + " " + kind + " " + placement + " " + action;
    if (!detail.empty()) out += " " + detail;
    return out;
}

void Journal::add(JournalEntry entry) {
    // Replaces whatever time the caller passed; the networks pass 0.
    entry.time = unscaledNow();
    s_state->journal.push_back(std::move(entry));
}
// Refers to the live vector: a later add may reallocate it and clear empties it, so copy entries
// that must outlast either.
const std::vector<JournalEntry>& Journal::entries() { return s_state->journal; }
void Journal::clear() { s_state->journal.clear(); }

// An empty field matches everything, so three empty fields return the whole journal. The result
// holds copies that later changes to the journal do not touch.
std::vector<JournalEntry> Journal::find(std::string_view network, std::string_view kind, std::string_view action) {
    std::vector<JournalEntry> out;
    for (const JournalEntry& e : s_state->journal)
        if ((network.empty() || e.network == network) && (kind.empty() || e.kind == kind) &&
            (action.empty() || e.action == action))
            out.push_back(e);
    return out;
}

double unscaledNow() {
    engine::World* world = engine::World::currentOrNull();
    return world ? world->unscaledTime() : 0.0;
}

}  // namespace kits::ads

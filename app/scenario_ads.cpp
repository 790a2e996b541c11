// The simulated ad networks and the banner slots, as scripts drive and check them.

#include "app/scenario_commands.h"
#include "kits/ads/ad_screen.h"
#include "kits/ads/simulation.h"

namespace app::scenario {

// `ads A banner|interstitial|rewarded fill|nofill|fail TEXT`, `ads B video|rewardedVideo ready|notready`,
// `ads close`, `ads tap banner 1|2`.
std::optional<std::string> parseAds(const CommandRow&, const std::string& rest, Command& c) {
    static const char* kUsage =
        "expected 'ads A banner|interstitial|rewarded fill|nofill|fail TEXT', 'ads B video|rewardedVideo "
        "ready|notready', 'ads close' or 'ads tap banner 1|2'";
    auto a = split(rest, 4);
    // Stored before the checks below; runAds() indexes these words without testing them again, so
    // a form accepted here must have each word that function reads.
    c.args = a;
    if (a.empty()) return kUsage;
    kits::ads::Format format;
    if (a[0] == "A" && a.size() >= 3 && kits::ads::parseFormat(a[1], format)) {
        // A word too many, as in `ads A banner fill now`, matches neither return and ends at the
        // general usage text.
        if ((a[2] == "fill" || a[2] == "nofill") && a.size() == 3) return std::nullopt;
        if (a[2] == "fail" && a.size() == 4) return std::nullopt;
        // Forgetting the TEXT gets a message of its own, naming the format that was typed.
        if (a[2] == "fail") return "'ads A " + a[1] + " fail' needs the error TEXT";
    } else if (a[0] == "B" && a.size() == 3 && (a[1] == "video" || a[1] == "rewardedVideo") &&
               (a[2] == "ready" || a[2] == "notready")) {
        return std::nullopt;
    } else if (a[0] == "close" && a.size() == 1) {
        return std::nullopt;
    } else if (a[0] == "tap" && a.size() == 3 && a[1] == "banner" && (a[2] == "1" || a[2] == "2")) {
        return std::nullopt;
    }
    return kUsage;
}

std::optional<std::string> runAds(RunContext&, const Command& c) {
    using namespace kits::ads;
    const auto& a = c.args;
    if (a[0] == "A") {
        Format format;
        // The result can be ignored because parseAds() accepted the same word with the same
        // function; `format` would otherwise be left unset.
        parseFormat(a[1], format);
        ForcedOutcome outcome;
        // Anything but fill and nofill means fail, the only other word the parser lets through.
        outcome.kind = a[2] == "fill" ? ForcedOutcome::Kind::Fill
                       : a[2] == "nofill" ? ForcedOutcome::Kind::NoFill : ForcedOutcome::Kind::Fail;
        if (a.size() > 3) outcome.failure = a[3];
        Simulation::force(format, outcome);
    } else if (a[0] == "B") {
        Simulation::forcePlacement(a[1], a[2] == "ready");
    } else if (a[0] == "close") {
        // Forcing an outcome reports no failure, but closing and tapping do when there is nothing
        // on the screen to act on.
        if (!AdScreen::closeFullScreen()) return std::string("ads close: no full-screen ad is shown");
    } else if (!AdScreen::tapBanner(a[2] == "1" ? 1 : 2)) {
        return "ads tap banner " + a[2] + ": banner " + a[2] + " is not on the screen";
    }
    return std::nullopt;
}

std::optional<std::string> parseExpectBanner(const CommandRow& row, const std::string& rest, Command& c) {
    auto a = split(rest, 3);
    // Exactly two words pass, so `expect banner 1` and `expect banner 1 top now` both get the
    // usage text.
    if (a.size() != 2 || (a[0] != "1" && a[0] != "2") || (a[1] != "top" && a[1] != "bottom" && a[1] != "hidden"))
        return usage(row);
    c.args = a;
    return std::nullopt;
}

std::optional<std::string> runExpectBanner(RunContext&, const Command& c) {
    auto edge = kits::ads::AdScreen::bannerEdge(c.args[0] == "1" ? 1 : 2);
    // No edge means the banner is not shown. The comparison is by text, so edgeName() must use the
    // parser's own words: a banner at the bottom checked for top gives "expect banner 1 top: found
    // bottom".
    std::string found = edge ? kits::ads::edgeName(*edge) : "hidden";
    if (found != c.args[1]) return "expect banner " + c.args[0] + " " + c.args[1] + ": found " + found;
    return std::nullopt;
}

}  // namespace app::scenario

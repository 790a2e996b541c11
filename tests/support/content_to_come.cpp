/*
 * Sorts log lines of the main scene into expected ones and real errors. Menu and toast lines are
 * recognised by their text alone. A content line must also pass a second test: its template file
 * must be unreadable or its asset absent from the global table at the moment of the call, so the
 * same text can get different answers as content changes.
 */
#include "tests/support/content_to_come.h"

#include <array>
#include <string>

#include "content/content_files.h"
#include "engine/core/asset_table.h"

namespace testing_support {

namespace {

// Tries to read the file on each call and drops the text and the error, so a file that exists but
// cannot be read counts as missing too.
bool templateMissing(std::string_view name) {
    std::string text, error;
    return !content::readContentFile("templates/" + std::string(name) + ".json", text, error);
}

// Objects of the main scene that place a template: a path below one of them
// names nothing until the template exists.
std::string_view templateOfPath(std::string_view path) {
    if (path.starts_with("City/")) return "city";
    if (path.starts_with("FullPlayer/")) return "hero";
    // The search starts at 8, just behind "Enemies/", and asks for a further slash.
    // "Enemies/EnemyAI 2/Body" belongs to the template, while "Enemies/EnemyAI 2" is the scene's
    // own object and stays an error.
    if (path.starts_with("Enemies/EnemyAI ") && path.find('/', 8) != std::string_view::npos) return "enemy";
    if (path.starts_with("Canvas/HUD/")) return "hud";
    return {};
}

// Gives the rest of the text behind the first marker, or an empty view when the marker is absent.
// The result points into text, not into marker, so callers may pass a temporary string as the
// marker.
std::string_view after(std::string_view text, std::string_view marker) {
    auto at = text.find(marker);
    return at == std::string_view::npos ? std::string_view{} : text.substr(at + marker.size());
}

}  // namespace

bool isMenuWaitLine(std::string_view text) { return text == "waitmore for Menu" || text == "don't wait for Menu"; }

bool isContentStillToComeLine(std::string_view text) {
    static constexpr std::array<std::string_view, 6> kTemplates = {"city", "hero", "enemy", "hud", "snow_storm",
                                                                   "effect_ring"};
    for (std::string_view name : kTemplates) {
        std::string placed = "template " + std::string(name) + ": Cannot read templates/" + std::string(name) + ".json";
        // The first form may stand anywhere in the line; the second must end it, so a longer name
        // that merely begins with "hud" is not excused.
        if ((text.find(placed) != std::string_view::npos || after(text, "names no Template: ") == name) &&
            templateMissing(name))
            return true;
    }
    struct Asset {
        std::string_view kind, name;
    };
    static constexpr std::array<Asset, 5> kAssets = {{{"Material", "IceMaterial"},
                                                      {"Material", "BlackholeMaterial"},
                                                      {"Material", "fireMaterial"},
                                                      {"AnimatorController", "HumanoidStandard"},
                                                      {"AnimatorController", "HumanoidCasting"}}};
    for (const Asset& a : kAssets)
        if (after(text, "names no " + std::string(a.kind) + ": ") == a.name &&
            !engine::AssetTable::global().findRaw(a.kind, a.name))
            return true;
    std::string_view path = after(text, " names nothing: ");
    std::string_view owner = templateOfPath(path);
    return !owner.empty() && templateMissing(owner);
}

bool isToastLine(std::string_view text) { return text.starts_with("Toast="); }

bool isExpectedMainSceneLine(std::string_view text) {
    return isMenuWaitLine(text) || isToastLine(text) || isContentStillToComeLine(text);
}

}  // namespace testing_support

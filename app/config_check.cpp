#include "app/config_check.h"

#include "deployment_settings.h"
#include "kits/backend/event_upload.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <ostream>
#include <set>
#include <sstream>

#include "app/game_setup.h"
#include "engine/store/settings_store.h"
#include "kits/backend/backend.h"
#include "kits/backend/remote_config.h"
#include "services/ad_controller.h"
#include "services/house_ad_images.h"

namespace app {

namespace {

using Values = std::map<std::string, std::string>;

std::string quoted(const std::string& text) {
    return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string lowered(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

std::string trimmed(std::string_view text) {
    auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (!text.empty() && space(text.front())) text.remove_prefix(1);
    while (!text.empty() && space(text.back())) text.remove_suffix(1);
    return std::string(text);
}

bool has(const std::string& text, std::string_view token) { return text.find(token) != std::string::npos; }

std::vector<std::string> parts(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        std::size_t at = text.find('_', start);
        out.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) return out;
        start = at + 1;
    }
}

bool looksOff(const std::string& text) {
    static const std::set<std::string> words{"false", "0", "no", "off", "none", "null", "nil", "n", "f",
                                             "disabled", "disable"};
    return words.count(lowered(trimmed(text))) > 0 || trimmed(text).empty();
}

bool isPlacement(const std::string& text) {
    auto at = text.find('_');
    if (at == std::string::npos || at == 0 || at + 1 == text.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (i != at && !(text[i] >= '0' && text[i] <= '9')) return false;
    return true;
}

int rowOf(std::string_view key) {
    const auto& keys = RemoteConfigReader::keys();
    auto it = std::find(keys.begin(), keys.end(), key);
    return it == keys.end() ? 0 : static_cast<int>(it - keys.begin()) + 1;
}

// Tokens a page looks for, case-sensitively; a near miss in another case is a typo.
void caseWarnings(std::vector<std::string>& w, const char* key, const std::string& value,
                  std::initializer_list<const char*> tokens) {
    std::string lower = lowered(value);
    for (const char* token : tokens) {
        if (has(value, token)) continue;
        auto at = lower.find(lowered(token));
        if (at == std::string::npos) continue;
        w.push_back(std::string("\"") + key + "\" holds " + quoted(value.substr(at, std::string_view(token).size())) +
                    ", not \"" + token + "\": tokens are case-sensitive, so it asks for nothing");
    }
}

}  // namespace

std::vector<std::string> remoteValueWarnings(const Values& values) {
    std::vector<std::string> w;
    auto value = [&](std::string_view key) {
        auto it = values.find(std::string(key));
        return it == values.end() ? std::string() : it->second;
    };
    auto said = [](std::string_view key, const std::string& v) { return "\"" + std::string(key) + "\" = " + quoted(v); };

    for (std::string_view key : RemoteConfigReader::keys()) {
        const std::string v = value(key);
        const int row = rowOf(key);
        const std::string at = " at row " + std::to_string(row);

        if (key == "phcloud" || key == "phcloud_hard" || key == "everyLDamage" || key == "everyLDamage_hard") {
            if (has(v, ".") || has(v, ","))
                w.push_back(said(key, v) +
                            " is read in the device's number format (its locale's decimal and group separators): "
                            "where decimals are written differently it reads another number or stops the walk" +
                            at + "; a whole number reads the same everywhere");
        } else if (key == "needAds") {
            if (!v.empty() && RemoteConfigReader::utf16Length(v) < 3)
                w.push_back(said(key, v) + " is shorter than 3 characters: video ads stay off (canShowAds false)");
            else if (!v.empty() && looksOff(v))
                w.push_back(said(key, v) + " switches video ads on: any text of 3 or more characters does, and "
                                           "nothing switches them off");
        } else if (key == "rinlevels" && !v.empty()) {
            for (const std::string& part : parts(v)) {
                if (part.empty()) {
                    w.push_back(said(key, v) + " has an empty part (a leading, doubled or trailing \"_\"): the walk "
                                               "stops" + at + " and no ad is served for the run");
                    break;
                }
                auto level = RemoteConfigReader::parseInteger(part);
                if (level && *level < 0)
                    w.push_back(said(key, v) + ": level " + std::to_string(*level) + " never comes, levels count from 0");
            }
        } else if (key == "adsSdks" && !v.empty()) {
            for (const std::string& part : parts(v)) {
                if (part == "U" || part == "I") continue;
                std::string why;
                if (part.empty()) why = "an empty entry (a leading, doubled or trailing \"_\")";
                else if (trimmed(part) == "U" || trimmed(part) == "I") why = "the entry " + quoted(part) + " with white space";
                else if (part == "u" || part == "i") why = "the entry " + quoted(part) + " (codes are case-sensitive: \"U\", \"I\")";
                else why = "the entry " + quoted(part) + " (the codes are \"U\" and \"I\")";
                w.push_back(said(key, v) + " has " + why +
                            ": that turn of the rotation names no ad network and costs a failed video");
            }
        } else if (key == "isAutoShoot" || key == "adOnExit" || key == "firstLAlsoAd" || key == "needAdOnLCLF" ||
                   key == "needClose") {
            static const std::map<std::string_view, const char*> field{{"isAutoShoot", "isAutoModeEnable"},
                                                                       {"adOnExit", "adOnExit"},
                                                                       {"firstLAlsoAd", "firstLevelAlsoAd"},
                                                                       {"needAdOnLCLF", "needAdOnLCLF"},
                                                                       {"needClose", "needCloseOnRate"}};
            if (!v.empty() && looksOff(v))
                w.push_back(said(key, v) + " switches " + field.at(key) +
                            " on: any text does, and only an empty value leaves it as it is");
        } else if (key == "needFBAd" && !v.empty()) {
            if (RemoteConfigReader::utf16Length(v) < 2)
                w.push_back(said(key, v) + " is shorter than 2 characters: ad network A videos are never tried");
            bool page = false;
            for (const char* token : {"gl", "menu", "ps", "lflc", "exit"}) page = page || has(v, token);
            if (!page)
                w.push_back(said(key, v) + " holds no page token (gl, menu, ps, lflc, exit): no page asks for a video");
            caseWarnings(w, "needFBAd", v, {"gl", "menu", "ps", "lflc", "exit", "onLCLFalso"});
        } else if (key == "needbanner") {
            if (v.empty()) {
                w.push_back(std::string("\"needbanner\" is ") + (values.count("needbanner") ? "empty" : "absent") +
                            ": needFBBanner loses its compiled-in \"yes\" and becomes empty, so banners stay off");
                continue;
            }
            if (RemoteConfigReader::utf16Length(v) < 2)
                w.push_back(said(key, v) + " is shorter than 2 characters: banners stay off");
            bool page = false;
            for (const char* token : {"gl", "ls", "ps", "lflc", "dc", "exit"}) page = page || has(v, token);
            if (!page)
                w.push_back(said(key, v) +
                            " holds no page token (gl, ls, ps, lflc, dc, exit): no page asks for a banner");
            caseWarnings(w, "needbanner", v, {"gl", "ls", "ps", "lflc", "dc", "exit"});
            if (has(v, "exit") && !has(value("needFBAd"), "exit"))
                w.push_back(said(key, v) + " holds \"exit\" but \"needFBAd\" does not: the back key asks for its "
                                           "banner only after an exit video, so it asks for nothing");
            if ((has(v, "gl") || has(v, "ps")) && !has(v, "1") && !has(v, "2"))
                w.push_back(said(key, v) + " names neither slot \"1\" nor \"2\": the loading overlay and the pause "
                                           "page show no banner");
        } else if (key == "loadingBanners" && !v.empty()) {
            if (!has(v, "1") && !has(v, "2"))
                w.push_back(said(key, v) + " names neither slot \"1\" nor \"2\": no banner shows while loading");
        } else if (key == "needWatchForUnlockLevels" || key == "loadObjects") {
            const char* field = key == "loadObjects" ? "loadObjects" : "needWatchForUnlockLevels";
            if (v.empty() && key == "needWatchForUnlockLevels")
                w.push_back(std::string("\"needWatchForUnlockLevels\" is ") +
                            (values.count(std::string(key)) ? "empty" : "absent") +
                            ": needWatchForUnlockLevels turns from its compiled-in true to false");
            else if (!v.empty() && looksOff(v))
                w.push_back(said(key, v) + " sets " + field + " to true: any text does, only an empty value gives false");
        } else if (key.starts_with("FB") && key.ends_with("ID") && !v.empty()) {
            if (!isPlacement(v))
                w.push_back(said(key, v) +
                            " is not two numbers joined by \"_\", the form of an ad network A placement identifier");
        }
    }

    // The house-ad images are built from these after the walk, once each: say what each would become.
    for (const char* key : {"StrImg1", "StrImg2"}) {
        const std::string v = value(key);
        const std::string image = key[6] == '1' ? "image 1" : "image 2";
        if (v.empty()) continue;
        if (RemoteConfigReader::utf16Length(v) < 2) {
            w.push_back(std::string("\"") + key + "\" is shorter than 2 characters: no house-ad " + image);
            continue;
        }
        std::string reason;
        bool badText = false;
        auto sprite = house_ad::spriteFromBase64(v, key, reason, badText);
        std::string head = std::string("\"") + key + "\" ";
        if (badText)
            w.push_back(head + "is refused at decoding (" + reason + "): no house-ad " + image +
                        (key[6] == '1' ? ", and image 2 is never built" : ""));
        else if (!sprite)
            w.push_back(head + "is refused (" + reason + "): no house-ad " + image);
        else if (!reason.empty())
            w.push_back(head + "is no picture the game can read (" + reason + "): house-ad " + image +
                        " is a blank 2x2 picture");
    }

    // Keys are compared exactly: a near miss is a setting that never arrives.
    const auto& keys = RemoteConfigReader::keys();
    for (const auto& [key, v] : values) {
        if (std::find(keys.begin(), keys.end(), key) != keys.end() || key == "StrImg1" || key == "StrImg2") continue;
        std::string hint;
        for (std::string_view known : keys)
            if (lowered(trimmed(key)) == lowered(known)) hint = " (did you mean \"" + std::string(known) + "\"?)";
        if (lowered(trimmed(key)) == "strimg1" || lowered(trimmed(key)) == "strimg2")
            hint = " (did you mean \"StrImg" + key.substr(key.size() - 1) + "\"?)";
        w.push_back(quoted(key) + " is not read by this game: keys are compared exactly" + hint);
    }
    return w;
}

ConfigCheck checkRemoteValues(const Values& values, const Values& defaults) {
    Values effective = defaults;
    for (const auto& [key, v] : values) effective[key] = v;

    ConfigCheck check;
    engine::SettingsStore& before = engine::Settings::store();
    auto scratch = engine::SettingsStore::inMemory();
    engine::Settings::install(scratch.get());
    {
        engine::LogCapture log;
        check.report = RemoteConfigReader::walk(
            [&](std::string_view key) {
                auto it = effective.find(std::string(key));
                return it == effective.end() ? std::string() : it->second;
            },
            [] { return true; });  // the loading scene supplies the ad object
        check.log = log.lines();
    }
    engine::Settings::install(&before);
    check.warnings = remoteValueWarnings(effective);
    return check;
}

namespace {

std::map<std::string, std::string> settingTypes() {
    std::map<std::string, std::string> types;
    for (const auto& s : AdController::liveSettings()) types[s.name] = s.type;
    return types;
}

std::string shown(const RemoteConfigReader::Step& step, const std::map<std::string, std::string>& types) {
    if (step.target.starts_with("store ")) return step.value + " (float)";
    auto it = types.find(step.target);
    std::string type = it == types.end() ? "" : it->second;
    if (type == "text") return quoted(step.value);
    if (type == "text array" || type == "int list") {
        std::string out;
        if (!step.value.empty() || type == "text array")
            for (const std::string& part : parts(step.value))
                out += (out.empty() ? "" : ", ") + (type == "text array" ? quoted(part) : part);
        return "[" + out + "]";
    }
    return step.value;
}

void printCheck(std::ostream& out, const std::string& file, const Values& values, const Values& defaults,
                const ConfigCheck& check) {
    const auto types = settingTypes();
    const auto& report = check.report;
    out << "Remote configuration " << quoted(file) << ": " << values.size() << (values.size() == 1 ? " key" : " keys") << "\n";
    char head[64];
    for (const auto& step : report.steps) {
        std::string source;
        if (step.row == 0) {
            out << "  row  -  (no key)                    " << step.target << " activated\n";
            continue;
        }
        if (values.count(step.key)) source = quoted(step.text);
        else if (defaults.count(step.key)) source = quoted(step.text) + " (content default)";
        else source = "(absent)";
        std::string field = step.target.starts_with("store ") ? "stored \"" + step.target.substr(6) + "\"" : step.target;
        std::snprintf(head, sizeof head, "  row %2d  %-26s ", step.row, step.key.c_str());
        out << head << source << "  ->  " << field << (step.changed ? " = " + shown(step, types) : " kept") << "\n";
    }
    const auto& keys = RemoteConfigReader::keys();
    if (!report.completed && report.stopRow > 0) {
        std::snprintf(head, sizeof head, "  row %2d  %-26s ", report.stopRow, report.stopKey.c_str());
        auto given = values.find(report.stopKey);
        std::string source = given != values.end() ? quoted(given->second)
                                                    : quoted(defaults.at(report.stopKey)) + " (content default)";
        out << head << source
            << "  ->  STOPS the walk";
        // The list was cleared before the bad part: what it holds now is what the run keeps.
        if (report.stopKey == "rinlevels")
            for (const auto& s : AdController::liveSettings())
                if (s.name == "RatingPopInLevels") out << "; RatingPopInLevels holds " << s.value;
        out << "\n";
        for (int row = report.stopRow + 1; row <= static_cast<int>(keys.size()); ++row) {
            std::snprintf(head, sizeof head, "  row %2d  %-26s ", row, std::string(keys[row - 1]).c_str());
            out << head << "not read\n";
        }
    }

    out << "\nStored settings written:";
    bool any = false;
    for (const auto& step : report.steps)
        if (step.target.starts_with("store ") && step.changed) {
            out << (any ? ", " : " ") << "\"" << step.target.substr(6) << "\" = " << step.value << " (float)";
            any = true;
        }
    out << (any ? "\n" : " none\n");

    if (report.completed) {
        out << "\nThe walk completes: FBAdsGameObject is activated after row 29, the ad holders and the banner "
               "manager start with the placements above, and \"READ DONE\" is logged.\n";
    } else {
        out << "\nThe walk stops at row " << report.stopRow << " (\"" << report.stopKey << "\"): " << report.stopReason
            << ".\n";
        if (report.stopRow > 0 && report.stopRow < static_cast<int>(keys.size()))
            out << "Rows " << report.stopRow + 1 << " to " << keys.size()
                << " are not read: their settings keep the values they had.\n";
        if (!report.adObjectActivated)
            out << "FBAdsGameObject stays inactive: no ad holder or banner manager is created, so no ad is served "
                   "for the run.\n";
        out << "\"READ DONE\" is not logged, and the walk is not retried until the game starts again.\n";
    }

    out << "\nLog lines:\n";
    for (const auto& line : check.log)
        out << "  " << (line.level == engine::LogLevel::Error ? "E " : "I ") << line.text << "\n";

    out << "\nWarnings:";
    if (check.warnings.empty()) out << " none\n";
    else {
        out << "\n";
        for (const auto& warning : check.warnings) out << "  " << warning << "\n";
    }
}

const char* kConfigUsage =
    "usage: vantoro config check FILE   run the remote-configuration walk on FILE (a JSON object of key -> text)\n"
    "                                   and report each row, the stored settings, the stop and the warnings\n"
    "       vantoro config show         print the compiled-in live settings\n"
    "config check exits 0 when the walk completes, 1 when it stops, 2 when FILE cannot be read or is not\n"
    "a JSON object of texts. Neither command starts the game or touches the data folder.\n";

int check(const std::string& file, std::ostream& out, std::ostream& err) {
    const std::size_t limit = kits::backend::BackendSetup{}.fetchSizeLimit;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        err << "vantoro: config check: " << quoted(file) << " is not a readable file\n";
        return kCheckUnreadable;
    }
    auto size = std::filesystem::file_size(file, ec);
    if (ec || size > limit) {
        err << "vantoro: config check: " << quoted(file)
            << (ec ? " cannot be read: " + ec.message()
                   : " is larger than " + std::to_string(limit) + " bytes, which the game would not fetch")
            << "\n";
        return kCheckUnreadable;
    }
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (!in && !in.eof()) {
        err << "vantoro: config check: " << quoted(file) << " cannot be read\n";
        return kCheckUnreadable;
    }
    Values values;
    std::string reason;
    if (!kits::backend::RemoteConfig::parse(text.str(), values, reason)) {
        err << "vantoro: config check: " << quoted(file) << " holds " << reason
            << "; the game would count it a failed fetch and keep its last values\n";
        return kCheckUnreadable;
    }
    Values defaults = contentRemoteDefaults(std::nullopt);
    ConfigCheck result = checkRemoteValues(values, defaults);
    printCheck(out, file, values, defaults, result);
    return result.report.completed ? kCheckCompletes : kCheckStops;
}

int show(std::ostream& out) {
    out << "Compiled-in live settings (AdController), in declared order:\n";
    std::size_t nameWidth = 0, typeWidth = 0;
    const auto settings = AdController::liveSettings();
    for (const auto& s : settings) {
        nameWidth = std::max(nameWidth, s.name.size());
        typeWidth = std::max(typeWidth, s.type.size());
    }
    for (const auto& s : settings) {
        out << "  " << s.name << std::string(nameWidth - s.name.size() + 2, ' ') << s.type
            << std::string(typeWidth - s.type.size() + 2, ' ') << s.value;
        if (!s.remoteKey.empty()) out << "  (remote \"" << s.remoteKey << "\")";
        out << "\n";
    }
    const std::string upload = deployment::kAnalyticsUploadUrl;
    if (upload.empty())
        out << "Analytics upload: off (the deployment names no analytics uploadUrl; --analytics-url URL turns it on "
               "for a run)\n";
    else
        out << "Analytics upload: on, to " << kits::backend::redactedUrl(upload)
            << " (the deployment's analytics uploadUrl; --analytics-url URL sends elsewhere)\n";
    return 0;
}

}  // namespace

int runConfigCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h" || args[0] == "help")) {
        out << kConfigUsage;
        return 0;
    }
    if (args.size() == 2 && args[0] == "check") return check(args[1], out, err);
    if (args.size() == 1 && args[0] == "show") return show(out);
    if (!args.empty() && args[0] == "check")
        err << "vantoro: config check takes one FILE\n";
    else if (!args.empty() && args[0] == "show")
        err << "vantoro: config show takes nothing more\n";
    else if (!args.empty())
        err << "vantoro: config: unknown command " << quoted(args[0]) << "\n";
    else
        err << "vantoro: config: expected check FILE or show\n";
    err << kConfigUsage;
    return kCheckUnreadable;
}

}  // namespace app

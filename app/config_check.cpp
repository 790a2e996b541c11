/*
 * Tries a file of remote values on the configuration walk without starting the game, and prints
 * what would come of it. runConfigCommand() picks check() or show(). check() parses the file,
 * checkRemoteValues() lays it over the content defaults and runs the walk on an in-memory settings
 * store, remoteValueWarnings() looks for values that have a surprising effect or none, and
 * printCheck() writes the report. The walk's changes to AdController's live settings are not
 * undone here, and the printing relies on that: it reads them afterwards to say what a stopped run
 * keeps. show() prints the same settings with no walk before it.
 */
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
#include "engine/core/text.h"
#include "services/house_ad_images.h"
#include "services/live_settings.h"
#include "services/portraite_ad_placement_tzr.h"

namespace app {

namespace {

using Values = std::map<std::string, std::string>;

// A value as a report quotes it: JSON-escaped, and cut, since one value may be
// a megabyte of text.
constexpr std::size_t kShownBytes = 120;
std::string quoted(const std::string& text) {
    std::string cut = text;
    if (cut.size() > kShownBytes) {
        // If the first byte to be dropped is a UTF-8 continuation byte (10xxxxxx), the cut would
        // split a character, so it moves back to that character's lead byte. A three-byte
        // character at bytes 119 to 121 gives a cut at 119.
        std::size_t end = kShownBytes;
        while (end > 0 && (static_cast<unsigned char>(cut[end]) & 0xc0) == 0x80) --end;
        cut = cut.substr(0, end);
    }
    // The replace handler substitutes bytes that are not valid UTF-8. With the default handler
    // dump() would throw on them, and these texts come from a file a user names.
    std::string out = nlohmann::json(cut).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    // dump() ends with the closing quote, so inserting one place before the end puts the dots
    // inside the quotes. The byte count added after it is that of the whole text, not of the cut.
    if (cut.size() < text.size()) out.insert(out.size() - 1, "...");
    if (cut.size() < text.size()) out += " (" + std::to_string(text.size()) + " bytes)";
    return out;
}

using engine::lowered;
using live_settings::hasToken;
using live_settings::Rule;
using live_settings::Setting;

// True for a text whose writer probably meant "off", ignoring case and outer white space: " Off "
// and "0" count. Empty and blank texts count too, so callers for whom an empty value is a case of
// its own test for it first.
bool looksOff(const std::string& text) {
    static const std::set<std::string> words{"false", "0", "no", "off", "none", "null", "nil", "n", "f",
                                             "disabled", "disable"};
    const std::string plain(engine::trimmed(text));
    return words.count(lowered(plain)) > 0 || plain.empty();
}

// Accepts exactly one underscore with digits on both sides. "12_34" passes; "_34" and "12_" fail
// the position test, and "1_2_3" fails in the loop because its second underscore is not a digit.
bool isPlacement(const std::string& text) {
    auto at = text.find('_');
    if (at == std::string::npos || at == 0 || at + 1 == text.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (i != at && !(text[i] >= '0' && text[i] <= '9')) return false;
    return true;
}

std::string joinedTokens(const std::vector<std::string_view>& tokens) {
    std::string out;
    for (std::string_view t : tokens) out += (out.empty() ? "" : ", ") + std::string(t);
    return out;
}

// Tokens a page looks for, case-sensitively; a near miss in another case is a typo.
void caseWarnings(std::vector<std::string>& w, const char* key, const std::string& value,
                  const std::vector<std::string_view>& tokens) {
    // The lowered copy serves just to find a position, which is then used to quote the original
    // spelling from value. This relies on lowering keeping each byte at its offset.
    std::string lower = lowered(value);
    for (std::string_view token : tokens) {
        // A token that is also present in its right case needs no warning, even if a misspelt one
        // stands beside it.
        if (hasToken(value, token)) continue;
        auto at = lower.find(lowered(token));
        if (at == std::string::npos) continue;
        w.push_back(std::string("\"") + key + "\" holds " + quoted(value.substr(at, token.size())) + ", not \"" +
                    std::string(token) + "\": tokens are case-sensitive, so it asks for nothing");
    }
}

// One warning per kind of finding in a list, however often it occurs.
struct Findings {
    std::vector<std::pair<std::string, int>> kinds;  // in order of first sight
    void add(const std::string& what) {
        // A linear search over a vector keeps the kinds in the order they were met, which a map
        // would replace by sorted order. A repeated kind just raises its count.
        for (auto& [kind, count] : kinds)
            if (kind == what) return void(++count);
        kinds.emplace_back(what, 1);
    }
};

// For one finding the wording is used as given, for more the count goes in front: times(1, ...)
// gives "an empty entry" and times(3, ...) gives "3 empty entries".
std::string times(int count, const char* one, const char* many) {
    return count == 1 ? std::string(one) : std::to_string(count) + " " + many;
}

}  // namespace

// Works in three passes: the walked rows by their rule, then the two house-ad images, then keys
// that nothing reads. lastRowRead counts from 1 and is inclusive, so a stop at row 7 still checks
// row 7, whose text was read; 0 checks no row. The values must already include the content
// defaults, or a defaulted key would be judged as absent.
std::vector<std::string> remoteValueWarnings(const Values& values, int lastRowRead) {
    std::vector<std::string> w;
    auto value = [&](std::string_view key) {
        // An absent key reads as an empty text, the same answer checkRemoteValues() gives the
        // walk. Where a message should tell the two apart, it asks given().
        auto it = values.find(std::string(key));
        return it == values.end() ? std::string() : it->second;
    };
    auto said = [](std::string_view key, const std::string& v) { return "\"" + std::string(key) + "\" = " + quoted(v); };
    auto given = [&](std::string_view key) { return values.count(std::string(key)) ? "empty" : "absent"; };

    // Stopping at the first row past lastRowRead relies on walkRows() being in ascending row
    // order.
    for (const Setting* row : live_settings::walkRows()) {
        // A stopped walk never reads the rows after its stop: they do nothing, so they warn of nothing.
        if (row->row > lastRowRead) break;
        const std::string_view key = row->remoteKey;
        const std::string v = value(key);
        const std::string at = " at row " + std::to_string(row->row);
        const std::string field = row->name;
        // A value the pages read by its tokens: too short it is never used, and
        // without any page's token no page asks for what it offers.
        auto pageValue = [&](const char* whenShort, const char* offer) {
            // The two tests are independent, so a value of one character that is no page token
            // gets both warnings. The lambda reads v, key and row of the current turn by reference
            // and must not outlive it.
            if (RemoteConfigReader::utf16Length(v) < 2)
                w.push_back(said(key, v) + " is shorter than 2 characters" + whenShort);
            bool page = false;
            for (std::string_view token : row->pageTokens) page = page || hasToken(v, token);
            if (!page)
                w.push_back(said(key, v) + " holds no page token (" + joinedTokens(row->pageTokens) +
                            "): no page asks for a " + offer);
        };

        // The rule tells how the walk treats the text, and so which texts are likely mistakes. A
        // rule that is not listed falls to the default and yields no warning from this pass.
        switch (row->rule) {
        case Rule::StoreNumberIfAny:
            if (hasToken(v, ".") || hasToken(v, ","))
                w.push_back(said(key, v) +
                            " is read in the device's number format (its locale's decimal and group separators): "
                            "where decimals are written differently it reads another number or stops the walk" +
                            at + "; a whole number reads the same everywhere");
            break;
        case Rule::FlagIfThreeChars:
            // The length test comes first because it decides the effect: "no" has two characters
            // and leaves the ads off, whereas "off" and "false" are long enough to switch them on
            // and so reach the second message.
            if (!v.empty() && RemoteConfigReader::utf16Length(v) < 3)
                w.push_back(said(key, v) + " is shorter than 3 characters: video ads stay off (" + field + " false)");
            else if (!v.empty() && looksOff(v))
                w.push_back(said(key, v) + " switches video ads on: any text of 3 or more characters does, and "
                                           "nothing switches them off");
            break;
        case Rule::IntListIfAny:
            if (v.empty()) break;
            for (const std::string& part : live_settings::splitUnderscore(v)) {
                // The walk goes no further than an empty part, so the check stops there too.
                // "3__5" splits into "3", "" and "5": the empty part is reported and the 5 is not
                // looked at.
                if (part.empty()) {
                    w.push_back(said(key, v) + " has an empty part (a leading, doubled or trailing \"_\"): the walk "
                                               "stops" + at);
                    break;
                }
                auto level = RemoteConfigReader::parseInteger(part);
                // A part that parses to no integer is passed over here without a warning; just a
                // number below zero gets one.
                if (level && *level < 0)
                    w.push_back(said(key, v) + ": level " + std::to_string(*level) + " never comes, levels count from 0");
            }
            break;
        case Rule::TextListIfAny: {
            if (v.empty()) break;
            const auto& codes = row->otherTokens;
            Findings found;
            for (const std::string& part : live_settings::splitUnderscore(v)) {
                // Entries must equal a code exactly. Those that do not are sorted into three
                // kinds: empty, right but for outer white space, and unknown. The text handed to
                // found.add() is the kind itself, so it has to be the same for equal entries.
                if (std::find(codes.begin(), codes.end(), part) != codes.end()) continue;
                const std::string plain(engine::trimmed(part));
                if (part.empty()) found.add("");
                else if (std::find(codes.begin(), codes.end(), plain) != codes.end())
                    found.add("the entry " + quoted(part) + " with white space");
                else
                    found.add("the entry " + quoted(part) + " (the codes are " + joinedTokens(codes) + ")");
            }
            // The empty string stands for empty entries, which get their own wording. Another kind
            // has its count appended instead, so an unknown entry met twice ends in "2 times", and
            // the rest of the sentence turns plural with it.
            for (const auto& [kind, count] : found.kinds) {
                const std::string what = kind.empty()
                                             ? times(count, "an empty entry", "empty entries") +
                                                   " (a leading, doubled or trailing \"_\")"
                                             : kind + (count > 1 ? " " + std::to_string(count) + " times" : "");
                w.push_back(said(key, v) + " has " + what + ": " +
                            (count == 1 ? "that turn of the rotation names" : "those turns of the rotation name") +
                            " no ad network and cost" + (count == 1 ? "s" : "") + " a failed video");
            }
            break;
        }
        case Rule::FlagIfAny:
            if (!v.empty() && looksOff(v))
                w.push_back(said(key, v) + " switches " + field +
                            " on: any text does, and only an empty value leaves it as it is");
            break;
        case Rule::AssignWithFlag: {  // needFBAd
            if (v.empty()) break;
            pageValue(": ad network A videos are never tried", "video");
            // A misspelt case matters for both token lists, while the page-token test above looks
            // at pageTokens alone. The lists are joined in a copy so that the shared row is not
            // changed.
            std::vector<std::string_view> all = row->pageTokens;
            all.insert(all.end(), row->otherTokens.begin(), row->otherTokens.end());
            caseWarnings(w, row->remoteKey, v, all);
            break;
        }
        case Rule::Assign:
            // Rows of three sorts share this rule and are told apart by their token lists alone:
            // page tokens, other tokens only, or none. Giving tokens to a row that had none moves
            // it to another branch and drops its address check.
            if (!row->pageTokens.empty()) {  // needbanner
                // Unlike most rules here, an empty text has an effect of its own under plain
                // assignment, because it overwrites the compiled-in value. The break then skips
                // the token tests, which would only repeat that banners stay off.
                if (v.empty()) {
                    w.push_back("\"" + std::string(key) + "\" is " + given(key) + ": " + field +
                                " loses its compiled-in \"yes\" and becomes empty, so banners stay off");
                    break;
                }
                pageValue(": banners stay off", "banner");
                caseWarnings(w, row->remoteKey, v, row->pageTokens);
                // A check across two rows: each value can be fine alone and still do nothing
                // together, so needFBAd is looked up while needbanner is judged.
                if (hasToken(v, "exit") && !hasToken(value("needFBAd"), "exit"))
                    w.push_back(said(key, v) + " holds \"exit\" but \"needFBAd\" does not: the back key asks for its "
                                               "banner only after an exit video, so it asks for nothing");
                if ((hasToken(v, "gl") || hasToken(v, "ps")) && !hasToken(v, "1") && !hasToken(v, "2"))
                    w.push_back(said(key, v) + " names neither slot \"1\" nor \"2\": the loading overlay and the pause "
                                               "page show no banner");
            } else if (!row->otherTokens.empty()) {  // loadingBanners
                if (!v.empty() && !hasToken(v, "1") && !hasToken(v, "2"))
                    w.push_back(said(key, v) + " names neither slot \"1\" nor \"2\": no banner shows while loading");
            } else if (!v.empty()) {  // the house-ad addresses
                // linkRefusal() returns the reason for refusing, so an empty result means the
                // address is accepted and no warning is due.
                if (std::string why = PortraiteAdPlacement_Tzr::linkRefusal(v); !why.empty())
                    w.push_back(said(key, v) + " is an address a tap on the house ad refuses (" + why + ")");
            }
            break;
        case Rule::Presence:
            // This one setting starts as true, so for it an empty or absent value is a change
            // worth telling. For other rows of this rule an empty value gives no warning.
            if (v.empty() && row->name == std::string_view("needWatchForUnlockLevels"))
                w.push_back("\"" + std::string(key) + "\" is " + given(key) + ": " + field +
                            " turns from its compiled-in true to false");
            else if (!v.empty() && looksOff(v))
                w.push_back(said(key, v) + " sets " + field + " to true: any text does, only an empty value gives false");
            break;
        case Rule::AssignIfAny:
            // Just keys shaped like "FB...ID" must have the placement form. Other rows under this
            // rule take any text, so testing them would give false warnings.
            if (!v.empty() && key.starts_with("FB") && key.ends_with("ID") && !isPlacement(v))
                w.push_back(said(key, v) +
                            " is not two numbers joined by \"_\", the form of an ad network A placement identifier");
            break;
        default:
            break;
        }
    }

    // The house-ad images are built from these after a walk that completes, once each: say what each would become.
    const bool walkCompletes = lastRowRead >= static_cast<int>(live_settings::walkRows().size());
    for (const char* key : {"StrImg1", "StrImg2"}) {
        const std::string v = value(key);
        // "StrImg" takes up indexes 0 to 5, so key[6] is the digit that tells the two images
        // apart.
        const std::string image = key[6] == '1' ? "image 1" : "image 2";
        if (v.empty() || !walkCompletes) continue;
        if (RemoteConfigReader::utf16Length(v) < 2) {
            w.push_back(std::string("\"") + key + "\" is shorter than 2 characters: no house-ad " + image);
            continue;
        }
        std::string reason;
        bool badText = false;
        // The image is really decoded, so the report gives the decoder's own reason. The results
        // are tested in order: badText, then no sprite, then a sprite with a reason, which means a
        // blank picture. A sprite without a reason is a good image and gets no warning.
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
        // The two image keys are named separately because they are read outside the rows, and
        // would otherwise be reported as unknown.
        if (std::find(keys.begin(), keys.end(), key) != keys.end() || key == "StrImg1" || key == "StrImg2") continue;
        std::string hint;
        // White space and case are dropped on this side for the comparison, so "NEEDFBAD " leads
        // to the hint "needFBAd". The message still quotes the key as written, which makes a stray
        // space visible.
        const std::string plainKey = lowered(engine::trimmed(key));
        for (std::string_view known : keys)
            if (plainKey == lowered(known)) hint = " (did you mean \"" + std::string(known) + "\"?)";
        if (plainKey == "strimg1" || plainKey == "strimg2")
            hint = " (did you mean \"StrImg" + key.substr(key.size() - 1) + "\"?)";
        w.push_back(quoted(key) + " is not read by this game: keys are compared exactly" + hint);
    }
    return w;
}

// Runs the walk on the values as a game with these defaults would see them and gathers the steps,
// the log lines and the warnings. It replaces the global settings store for the time of the walk,
// so nothing else should use engine::Settings meanwhile.
ConfigCheck checkRemoteValues(const Values& values, const Values& defaults) {
    Values effective = defaults;
    // The file wins over the defaults, even with an empty text: a default of "x" and a given ""
    // leave "". A key the file does not mention keeps its default.
    for (const auto& [key, v] : values) effective[key] = v;

    ConfigCheck check;
    engine::SettingsStore& before = engine::Settings::store();
    auto scratch = engine::SettingsStore::inMemory();
    // The walk writes stored settings through the global store, so a scratch one in memory takes
    // them and the real one stays as it was.
    engine::Settings::install(scratch.get());
    {
        // The block limits the capture to the walk. The lines have to be copied out before the
        // capture goes out of scope.
        engine::LogCapture log;
        check.report = RemoteConfigReader::walk(
            [&](std::string_view key) {
                auto it = effective.find(std::string(key));
                return it == effective.end() ? std::string() : it->second;
            },
            [] { return true; });  // the loading scene supplies the ad object
        check.log = log.lines();
    }
    // scratch is destroyed when this function returns, so the earlier store has to be installed
    // again first.
    engine::Settings::install(&before);
    const int rows = static_cast<int>(live_settings::walkRows().size());
    // A completed walk has read every row, so the row count is passed; otherwise the row it
    // stopped at is the last one judged.
    check.warnings = remoteValueWarnings(effective, check.report.completed ? rows : check.report.stopRow);
    return check;
}

namespace {

std::map<std::string, std::string> settingTypes() {
    std::map<std::string, std::string> types;
    for (const auto& s : AdController::liveSettings()) types[s.name] = s.type;
    return types;
}

// Formats a step's new value by the type of its target. Stored settings are not live settings and
// have no entry in types, so their prefix is tested first. A target without a known type falls
// through to the plain text.
std::string shown(const RemoteConfigReader::Step& step, const std::map<std::string, std::string>& types) {
    if (step.target.starts_with("store ")) return step.value + " (float)";
    auto it = types.find(step.target);
    std::string type = it == types.end() ? "" : it->second;
    if (type == "text") return quoted(step.value);
    if (type == "text array" || type == "int list") {
        constexpr std::size_t kShownEntries = 20;
        std::string out;
        // An empty int list prints as "[]" without being split, while an empty text array is still
        // split and shows what that gives.
        if (!step.value.empty() || type == "text array") {
            const auto parts = live_settings::splitUnderscore(step.value);
            // Long lists are cut so that one value cannot flood the report: of 25 entries the
            // first 20 are printed, followed by "... 25 entries in all".
            for (std::size_t i = 0; i < parts.size() && i < kShownEntries; ++i)
                out += (out.empty() ? "" : ", ") + (type == "text array" ? quoted(parts[i]) : parts[i]);
            if (parts.size() > kShownEntries) out += ", ... " + std::to_string(parts.size()) + " entries in all";
        }
        return "[" + out + "]";
    }
    return step.value;
}

bool flagSet(const char* name) {
    const Setting* s = live_settings::find(name);
    // An unknown name counts as not set, the same as a flag that is false.
    return s && s->shown() == "true";
}

// What a run whose walk stopped before the ad object still serves, read from
// the live settings as the walk left them: ad network B needs no ad object.
void printWhatAStoppedWalkServes(std::ostream& out) {
    out << "FBAdsGameObject stays inactive: no ad holder or banner manager is created, so no banner and no ad "
           "network A video is shown, and no house-ad picture is built.\n";
    // With video ads off nothing further can be served, so the details below would mislead and are
    // left out.
    if (!AdController::canShowAds) {
        out << "Video ads stay off (\"needAds\" did not switch them on before the stop), so no ad is served for the "
               "run.\n";
        return;
    }
    // The name must match a row of the settings table, since the result is used without a test.
    // The same holds for needFBAd below.
    const Setting* codes = live_settings::find("adsSdkData");
    bool anyCode = false;
    // One entry that equals a network B code is enough for player videos to be possible; the
    // others just cost turns of the rotation.
    for (const std::string& code : *AdController::adsSdkData)
        anyCode = anyCode || std::find(codes->otherTokens.begin(), codes->otherTokens.end(), code) != codes->otherTokens.end();
    out << "Video ads are on (\"needAds\" came before the stop), and ad network B still serves:\n";
    if (anyCode)
        out << "  player videos: the watch-video button of a locked level plays network B's videos in the rotation "
               "adsSdkData = "
            << codes->shown() << " and unlocks the level"
            << (flagSet("firstLevelAlsoAd") ? ""
                                             : ", once a level above 0 has been played in the run (the video gate "
                                               "reads the level last played; at 0 only \"firstLAlsoAd\" opens it)")
            << "\n";
    else
        out << "  player videos: none, since no entry of adsSdkData = " << codes->shown() << " names a network B placement\n";
    const Setting* pages = live_settings::find("needFBAd");
    std::string asking;
    // The names come out in the order of the token table, not in that of the value.
    for (std::string_view token : pages->pageTokens)
        if (hasToken(*AdController::needFBAd, token)) asking += (asking.empty() ? "" : ", ") + std::string(token);
    // Page videos need both the flag and at least one page token. When both are lacking, the
    // message names the missing token.
    if (flagSet("needAdOnLCLF") && !asking.empty())
        out << "  page videos: the pages of needFBAd (" << asking << ") ask for network B's \"video\"\n";
    else
        out << "  page videos: none (" << (asking.empty() ? "no page token in needFBAd" : "needAdOnLCLF is not set")
            << ")\n";
}

// Prints the rows, the stored settings, the outcome, the log and the warnings, in that order. It
// takes values and defaults apart, not merged, so that each row can say where its text came from.
// It must follow checkRemoteValues(), as some lines read the live settings directly.
void printCheck(std::ostream& out, const std::string& file, const Values& values, const Values& defaults,
                const ConfigCheck& check) {
    const auto types = settingTypes();
    const auto& report = check.report;
    out << "Remote configuration " << quoted(file) << ": " << values.size() << (values.size() == 1 ? " key" : " keys") << "\n";
    char head[64];
    for (const auto& step : report.steps) {
        std::string source;
        // Row 0 marks the step that activates the ad object. It has no key or text, so it gets a
        // line of its own.
        if (step.row == 0) {
            out << "  row  -  (no key)                    " << step.target << " activated\n";
            continue;
        }
        // The file is asked before the defaults, matching the order of precedence in
        // checkRemoteValues().
        if (values.count(step.key)) source = quoted(step.text);
        else if (defaults.count(step.key)) source = quoted(step.text) + " (content default)";
        else source = "(absent)";
        std::string field = step.target.starts_with("store ") ? "stored \"" + step.target.substr(6) + "\"" : step.target;
        // The fixed parts take 11 characters with a two-digit row, so up to 52 characters of the
        // key fit into head. snprintf() cuts a longer one instead of writing past the buffer.
        std::snprintf(head, sizeof head, "  row %2d  %-26s ", step.row, step.key.c_str());
        out << head << source << "  ->  " << field << (step.changed ? " = " + shown(step, types) : " kept") << "\n";
    }
    const auto& keys = RemoteConfigReader::keys();
    // A stop that belongs to no row has stopRow 0; it has no line here and is told by the outcome
    // below.
    if (!report.completed && report.stopRow > 0) {
        std::snprintf(head, sizeof head, "  row %2d  %-26s ", report.stopRow, report.stopKey.c_str());
        auto given = values.find(report.stopKey);
        // at() throws for an unknown key, so this relies on a stopping text having come from the
        // file or the defaults, not from an absent key.
        std::string source = given != values.end() ? quoted(given->second)
                                                    : quoted(defaults.at(report.stopKey)) + " (content default)";
        out << head << source
            << "  ->  STOPS the walk";
        // The list was cleared before the bad part: what it holds now is what the run keeps.
        if (report.stopKey == "rinlevels")
            for (const auto& s : AdController::liveSettings())
                if (s.name == "RatingPopInLevels") out << "; RatingPopInLevels holds " << s.value;
        out << "\n";
        // Rows count from 1 and keys from 0: after a stop at row 5 the loop starts at row 6, whose
        // key is keys[5].
        for (int row = report.stopRow + 1; row <= static_cast<int>(keys.size()); ++row) {
            std::snprintf(head, sizeof head, "  row %2d  %-26s ", row, std::string(keys[row - 1]).c_str());
            out << head << "not read\n";
        }
    }

    out << "\nStored settings written:";
    bool any = false;
    // Steps that kept the old value are left out, so the list holds just what the walk wrote to
    // the scratch store.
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
        // A stop at the last row leaves nothing unread, and the range would then run backwards.
        if (report.stopRow > 0 && report.stopRow < static_cast<int>(keys.size()))
            out << "Rows " << report.stopRow + 1 << " to " << keys.size()
                << " are not read: their settings keep the values they had.\n";
        // A walk that stopped after the ad object was activated skips this part, whose text says
        // the object stays inactive.
        if (!report.adObjectActivated) printWhatAStoppedWalkServes(out);
        out << "\"READ DONE\" is not logged, and the walk is not retried until the game starts again.\n";
    }

    out << "\nLog lines:\n";
    for (const auto& line : check.log)
        out << "  " << (line.level == engine::LogLevel::Error ? "E " : "I ") << engine::printable(line.text, 400) << "\n";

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

// Goes through the cheap refusals first: no regular file, too large, unreadable, not a JSON object
// of texts. Each returns the same code with its own message on err, so out stays empty unless
// there is a report.
int check(const std::string& file, std::ostream& out, std::ostream& err) {
    const std::size_t limit = kits::backend::BackendSetup{}.fetchSizeLimit;
    std::error_code ec;
    // The error_code overloads do not throw, so a missing file or a directory ends in this
    // message.
    if (!std::filesystem::is_regular_file(file, ec)) {
        err << "vantoro: config check: " << quoted(file) << " is not a readable file\n";
        return kCheckUnreadable;
    }
    auto size = std::filesystem::file_size(file, ec);
    // The size is tested before the content is loaded, so an oversized file costs no memory.
    if (ec || size > limit) {
        err << "vantoro: config check: " << quoted(file)
            << (ec ? " cannot be read: " + ec.message()
                   : " is larger than " + std::to_string(limit) + " bytes, which the game would not fetch")
            << "\n";
        return kCheckUnreadable;
    }
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    // An empty file passes the stream test below and reaches the parser as an empty text.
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
    // A first pass finds the widest name and type, and the second pads to them plus two spaces: a
    // name of 10 characters in a column of 15 is followed by 7.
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
    // This reports the built-in deployment value alone. The address goes through redactedUrl() and
    // is not printed raw.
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

// Help is tested first and ignores further arguments; it goes to out and returns 0. Both commands
// need an exact argument count, so a wrong count falls through to the messages below, which go to
// err with the usage text.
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

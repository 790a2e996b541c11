/*
 * Walks the settings rows in their fixed order, reads each row's remote text and applies it by the
 * row's rule to a live field or to the persistent store. A row hands back an empty string to go on
 * or a reason, which walk logs and turns into a stop; what earlier rows wrote stays written. The
 * parsers return nullopt rather than part of a number. The separators for decimals are settled
 * once, before the first row, from the device's locale or a named one, and parseNumber uses them
 * to rewrite a text into the form from_chars reads.
 */
#include "services/remote_config_reader.h"

#include <cfloat>
#include <charconv>
#include <clocale>
#include <langinfo.h>
#include <locale.h>
#include <algorithm>
#include <cmath>
#include <sstream>

#include "engine/core/log.h"
#include "engine/core/text.h"
#include "engine/store/settings_store.h"
#include "progression/user_settings.h"
#include "services/ad_controller.h"
#include "services/live_settings.h"

namespace {

using engine::trimmed;

// ASCII digits only, whatever the process's locale; the bytes of a multi-byte UTF-8 character are
// no digits.
bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string boolText(bool b) { return b ? "true" : "false"; }

// For the report only: the stream's default of six significant digits turns 1234567 into
// "1.23457e+06", while the store receives the float itself.
std::string floatText(float f) {
    std::ostringstream out;
    // Without this the stream would take the global C++ locale, which may write a comma or group
    // the digits.
    out.imbue(std::locale::classic());
    out << f;
    return out.str();
}

// A remote text as a stop reason quotes it: one line, and cut, since a value may be megabytes long.
constexpr std::size_t kShownText = 200;
std::string shown(std::string_view text) { return engine::printable(text, kShownText); }


}  // namespace

// Built on the first call and kept for the process. The views point into the rows' own key text,
// so that text must live as long as they are used.
const std::vector<std::string_view>& RemoteConfigReader::keys() {
    static const std::vector<std::string_view> names = [] {
        std::vector<std::string_view> out;
        for (const live_settings::Setting* row : live_settings::walkRows()) out.emplace_back(row->remoteKey);
        return out;
    }();
    return names;
}

// Counts lead bytes and does not validate: a two-byte "é" gives 1, a four-byte emoji gives 2, and
// a stray continuation byte adds nothing.
std::size_t RemoteConfigReader::utf16Length(std::string_view text) {
    std::size_t units = 0;
    for (unsigned char c : text) {
        if ((c & 0xC0) == 0x80) continue;  // continuation byte
        units += (c >= 0xF0) ? 2 : 1;       // beyond the basic plane: a surrogate pair
    }
    return units;
}

// Gathers the magnitude in a long long and applies the sign last, so both ends of the range can be
// checked before the cast. A lone sign, an empty text or a space between digits gives nullopt.
std::optional<int> RemoteConfigReader::parseInteger(std::string_view text) {
    text = trimmed(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    long long value = 0;
    for (char c : text) {
        if (!isDigit(c)) return std::nullopt;
        value = value * 10 + (c - '0');
        // The bound is one above the largest int so that "-2147483648" gets through. Checking
        // after each digit also keeps a very long text from overflowing the long long.
        if (value > 2147483648LL) return std::nullopt;  // no wrap-around
    }
    if (negative) value = -value;
    // Catches the one magnitude the loop lets by without a minus: "2147483648" stops here,
    // "-2147483648" does not.
    if (value > 2147483647LL) return std::nullopt;
    return static_cast<int>(value);
}

namespace {

// Copies both separators into strings, because the C library's pointers need not stay valid once
// the locale is freed. A missing or empty decimal point leaves the default "."; an empty group
// separator means no grouping.
RemoteConfigReader::NumberFormat formatOf(locale_t locale) {
    RemoteConfigReader::NumberFormat format;
    const char* point = ::nl_langinfo_l(RADIXCHAR, locale);
    const char* group = ::nl_langinfo_l(THOUSEP, locale);
    if (point && *point) format.decimalPoint = point;
    if (group) format.groupSeparator = group;
    return format;
}

// What a player's choice may be: language, territory, codeset, modifier
// ("pt_BR", "sr_RS@latin", "C.UTF-8"). The C library also takes paths and
// "LC_NUMERIC=…;…" lists for a name; a stored text never reaches it as one.
bool plainLocaleName(std::string_view name) {
    auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    // The first character must be a letter, and the loop below admits no "/", "=" or ";", which
    // keeps out paths and category lists.
    if (name.empty() || name.size() > 64 || !letter(name.front())) return false;
    for (char c : name)
        if (!letter(c) && !isDigit(c) && c != '_' && c != '.' && c != '-' && c != '@') return false;
    return true;
}

}  // namespace

RemoteConfigReader::NumberFormat RemoteConfigReader::deviceNumberFormat() {
    // A separate locale object is made, so the process's own locale does not change. On failure
    // the default format is returned.
    locale_t device = ::newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr));
    if (!device) return {};
    // The format must be taken before the locale is freed.
    NumberFormat format = formatOf(device);
    ::freelocale(device);
    return format;
}

// Tries the candidates in order and takes the first the C library accepts. Both ways of failing
// log one error and fall back to the device's format, so the caller gets a usable format either
// way.
RemoteConfigReader::NumberFormat RemoteConfigReader::namedNumberFormat(std::string_view localeName) {
    if (localeName.empty()) return deviceNumberFormat();
    const std::string shownName = "Number language (" + std::string(user_settings::kNumberLocale) + ") \"" +
                                  engine::printable(localeName, 80) + "\"";
    if (!plainLocaleName(localeName)) {
        engine::Log::error(shownName + " is not a locale name; decimals are read in the device's format");
        return deviceNumberFormat();
    }
    std::vector<std::string> names;
    const std::string name(localeName);
    if (name.find('.') == std::string::npos) {
        // The codeset belongs before the modifier: "sr_RS@latin" becomes "sr_RS.UTF-8@latin". With
        // no "@", min turns npos into the length, so "de_DE" becomes "de_DE.UTF-8"; substr would
        // throw on npos itself.
        const std::size_t modifier = std::min(name.find('@'), name.size());
        names.push_back(name.substr(0, modifier) + ".UTF-8" + name.substr(modifier));
    }
    // The name as given comes second, as the fallback for a bare name; a name with its own codeset
    // is the only candidate.
    names.push_back(name);
    for (const std::string& candidate : names) {
        if (locale_t chosen = ::newlocale(LC_NUMERIC_MASK, candidate.c_str(), static_cast<locale_t>(nullptr))) {
            NumberFormat format = formatOf(chosen);
            ::freelocale(chosen);
            return format;
        }
    }
    engine::Log::error(shownName + " is not a locale this device has; decimals are read in the device's format");
    return deviceNumberFormat();
}

RemoteConfigReader::NumberFormat RemoteConfigReader::playerNumberFormat() {
    return namedNumberFormat(engine::Settings::getString(user_settings::kNumberLocale, user_settings::kNumberLocaleDefault));
}

std::optional<float> RemoteConfigReader::parseNumber(std::string_view text) {
    return parseNumber(text, deviceNumberFormat());
}

// Checks the grammar by hand while copying the accepted characters into plain, then lets
// from_chars do the arithmetic. With "," as the point and "." as the group, "1.234,5" becomes
// "1234.5". The views borrow from format, which outlives the call.
std::optional<float> RemoteConfigReader::parseNumber(std::string_view text, const NumberFormat& format) {
    std::string_view point = format.decimalPoint.empty() ? std::string_view(".") : std::string_view(format.decimalPoint);
    std::string_view group = format.groupSeparator;

    text = trimmed(text);
    std::string plain;  // the number rewritten with "." for from_chars, which ignores the locale
    // A leading plus is dropped, since from_chars does not accept one; a minus is carried over.
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        if (text.front() == '-') plain += '-';
        text.remove_prefix(1);
    }
    // Set by a digit on either side of the point, so ".5" and "5." both count as numbers while "."
    // does not.
    bool digits = false;
    // A group separator is skipped only after a first digit, and may be several bytes long. Where
    // it stands among the digits is not checked.
    while (!text.empty()) {
        if (isDigit(text.front())) {
            plain += text.front();
            text.remove_prefix(1);
            digits = true;
        } else if (!group.empty() && digits && text.starts_with(group)) {
            text.remove_prefix(group.size());
        } else {
            break;
        }
    }
    if (text.starts_with(point)) {
        text.remove_prefix(point.size());
        plain += '.';
        while (!text.empty() && isDigit(text.front())) {
            plain += text.front();
            text.remove_prefix(1);
            digits = true;
        }
    }
    if (!digits) return std::nullopt;
    if (!text.empty() && (text.front() == 'e' || text.front() == 'E')) {
        plain += 'e';
        text.remove_prefix(1);
        if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
            plain += text.front();
            text.remove_prefix(1);
        }
        // An exponent mark needs at least one digit after it: "1e" and "1e+" are no numbers.
        if (text.empty() || !isDigit(text.front())) return std::nullopt;
        while (!text.empty() && isDigit(text.front())) {
            plain += text.front();
            text.remove_prefix(1);
        }
    }
    // Anything left over, such as the unit in "12px", rejects the whole text.
    if (!text.empty()) return std::nullopt;
    double value = 0;
    auto [end, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    if (end != plain.data() + plain.size()) return std::nullopt;
    // from_chars reports both directions with the same code and leaves value alone, so the
    // exponent's sign decides: "1e-400" becomes 0, "1e400" gives nullopt.
    if (ec == std::errc::result_out_of_range) {
        // Too small rounds to zero; too large is no float.
        if (plain.find("e-") == std::string::npos) return std::nullopt;
        value = 0;
    } else if (ec != std::errc()) {
        return std::nullopt;
    }
    // "1e39" fits a double but no float, and converting it would be undefined, so the range is
    // checked before the cast.
    if (std::fabs(value) > FLT_MAX) return std::nullopt;
    return static_cast<float>(value);
}

namespace {

using live_settings::Rule;
using live_settings::Setting;

// One row of the walk; an empty result goes on, a reason stops the walk there.
struct Row {
    // The references are borrowed from walk and last for one step; text is the row's own copy of
    // the value.
    const Setting& setting;
    const RemoteConfigReader::ValueSource& values;
    RemoteConfigReader::Report& report;
    const RemoteConfigReader::NumberFormat& numbers;
    std::string text;

    // Called after the rule has done its write, since value is meant to show the state after the
    // step. Without a target the setting's name is used.
    void record(bool changed, std::string value, const char* target = nullptr) {
        report.steps.push_back({setting.row, setting.remoteKey, target ? target : setting.name, text, changed,
                                std::move(value)});
    }

    // Fills stop only on failure. The reason quotes the whole text and the part, because a list
    // may fail on one of several parts.
    std::optional<int> integer(std::string_view part, std::string& stop) const {
        auto value = RemoteConfigReader::parseInteger(part);
        if (!value)
            stop = "Remote value \"" + std::string(setting.remoteKey) + "\" = \"" + shown(text) + "\": \"" + shown(part) +
                   "\" is not a whole number in the 32-bit range";
        return value;
    }

    // The rule decides T, so a row's rule and the type its field points to must agree:
    // IntegerIfAny needs an int field, for example. The pointer is followed unchecked.
    template <class T>
    engine::Static<T>& field() const {
        return *std::get<engine::Static<T>*>(setting.field);
    }

    // Applies the rule to text. A parse failure returns before record, so the row that stops the
    // walk leaves no step in the report.
    std::string run() {
        using C = AdController;
        const bool any = !text.empty();
        std::string stop;
        switch (setting.rule) {
        case Rule::LogThenAssignIfAny:
            // Logged even when the text is empty; only the assignment below depends on there being
            // a value.
            engine::Log::error(std::string(setting.remoteKey) + engine::printable(text));
            [[fallthrough]];
        case Rule::AssignIfAny:
            if (any) field<std::string>() = text;
            record(any, setting.plain());
            break;
        case Rule::AssignIfAnyReadAgain:
            // The first read decides whether to assign and is what the report shows; the field
            // gets the second.
            if (any) field<std::string>() = values(setting.remoteKey);  // read again for the assignment
            record(any, setting.plain());
            break;
        case Rule::StoreNumberIfAny: {
            const std::string target = std::string("store ") + setting.name;
            if (!any) {
                record(false, "", target.c_str());
                break;
            }
            auto value = RemoteConfigReader::parseNumber(text, numbers);
            if (!value)
                return "Remote value \"" + std::string(setting.remoteKey) + "\" = \"" + shown(text) +
                       "\" is not a decimal number";
            // This rule writes the persistent store under the setting's name and leaves the field
            // alone. On a parse failure the stored number stays as it was.
            engine::Settings::setFloat(setting.name, *value);
            record(true, floatText(*value), target.c_str());
            break;
        }
        case Rule::FlagIfThreeChars: {
            // "yes" has three units and sets the flag; "no" has two and leaves it. The flag is
            // only ever raised here, never cleared.
            const bool on = any && RemoteConfigReader::utf16Length(text) >= 3;
            if (on) field<bool>() = true;
            record(on, setting.plain());
            break;
        }
        case Rule::FlagIfAny:
            if (any) field<bool>() = true;
            record(any, setting.plain());
            break;
        case Rule::IntegerIfAny:
            if (any) {
                auto value = integer(text, stop);
                if (!value) return stop;
                field<int>() = *value;
            }
            record(any, setting.plain());
            break;
        case Rule::IntListIfAny:
            if (any) {
                auto& list = field<std::vector<int>>();
                // The old list goes before any part is parsed. If the third part is bad, the list
                // ends up with just the first two.
                list->clear();
                for (const std::string& part : live_settings::splitUnderscore(text)) {
                    auto level = integer(part, stop);  // the list keeps what came before a bad part
                    if (!level) return stop;
                    list->push_back(*level);
                }
            }
            record(any, setting.plain());
            break;
        case Rule::TextListIfAny:
            if (any) {
                engine::Log::info(std::string(setting.remoteKey) + "=" + engine::printable(text));
                field<std::vector<std::string>>() = live_settings::splitUnderscore(text);
            }
            record(any, setting.plain());
            break;
        case Rule::AssignWithFlag:
            // The text is assigned even when empty, but the flag is then left as it was. Two steps
            // are recorded, one for each target.
            field<std::string>() = text;
            if (any) C::needFBAdOnLCLFalso = live_settings::hasToken(text, "onLCLFalso");
            record(true, setting.plain());
            record(any, boolText(C::needFBAdOnLCLFalso), "needFBAdOnLCLFalso");
            break;
        case Rule::Assign:
            // An empty remote value clears the field here, unlike the IfAny rules.
            field<std::string>() = text;
            record(true, setting.plain());
            break;
        case Rule::Presence:
            // Works both ways: a missing value sets the flag to false.
            field<bool>() = any;
            record(true, setting.plain());
            break;
        // Such rows change nothing and record no step, and the walk goes on.
        case Rule::None:
        case Rule::SetByRow:
            break;
        }
        return {};
    }
};

}  // namespace

RemoteConfigReader::Report RemoteConfigReader::walk(const ValueSource& values, const ActivateAdObject& activateAdObject) {
    return walk(values, activateAdObject, deviceNumberFormat());
}

RemoteConfigReader::Report RemoteConfigReader::walk(const ValueSource& values, const ActivateAdObject& activateAdObject,
                                                    const NumberFormat& numbers) {
    Report report;
    // The reason is logged before it is moved into the report.
    auto stopAt = [&](int row, std::string key, std::string reason) {
        engine::Log::error(reason);
        report.stopRow = row;
        report.stopKey = std::move(key);
        report.stopReason = std::move(reason);
        return report;
    };
    for (const live_settings::Setting* setting : live_settings::walkRows()) {
        // The ad holders read their placements when they first load, so they come to life only after row 29.
        if (setting->row == 30) {
            // An empty function object would throw when called, so it is tested first. This stop
            // has row 0 and no key; completed and stopReason tell it from a full walk.
            if (!activateAdObject || !activateAdObject())
                return stopAt(0, "", "The ad object FBAdsGameObject is missing; the remote configuration walk stops");
            report.adObjectActivated = true;
            report.steps.push_back({0, "", "FBAdsGameObject", "", true, "active"});
        }
        // The value is read only when its row's turn comes, so keys after a stop are not asked
        // for.
        Row row{*setting, values, report, numbers, values(setting->remoteKey)};
        if (std::string stop = row.run(); !stop.empty()) return stopAt(setting->row, setting->remoteKey, std::move(stop));
    }
    engine::Log::info("READ DONE");
    report.completed = true;
    return report;
}

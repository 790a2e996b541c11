#include "services/remote_config_reader.h"

#include <cfloat>
#include <charconv>
#include <clocale>
#include <cmath>
#include <sstream>

#include "engine/core/log.h"
#include "engine/store/settings_store.h"
#include "services/ad_controller.h"
#include "services/xml_to_firebase_remote.h"

namespace {

bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string_view trim(std::string_view text) {
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    return text;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::vector<std::string> splitUnderscore(const std::string& text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        std::size_t at = text.find('_', start);
        parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) return parts;
        start = at + 1;
    }
}

std::string joinList(const std::vector<int>& list) {
    std::string out;
    for (std::size_t i = 0; i < list.size(); ++i) out += (i ? "_" : "") + std::to_string(list[i]);
    return out;
}

std::string joinList(const std::vector<std::string>& list) {
    std::string out;
    for (std::size_t i = 0; i < list.size(); ++i) out += (i ? "_" : "") + list[i];
    return out;
}

std::string boolText(bool b) { return b ? "true" : "false"; }

std::string floatText(float f) {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << f;
    return out.str();
}

struct StopWalk {
    std::string reason;
};

}  // namespace

const std::vector<std::string_view>& RemoteConfigReader::keys() {
    static const std::vector<std::string_view> names{
        "prostarts", "rateTxt", "phcloud", "phcloud_hard", "everyLDamage", "everyLDamage_hard", "needAds",
        XmlToFirebaseRemote::RateDesc, XmlToFirebaseRemote::RateInLvls, "adsSdks", "isAutoShoot", "adOnExit",
        "firstLAlsoAd", "needAdOnLCLF", "needFBAd", "needClose", "onlineMessage", "needbanner", "loadingBanners",
        "actr", "actr_rand", "actr_type", "needWatchForUnlockLevels", XmlToFirebaseRemote::PLCL,
        XmlToFirebaseRemote::PRICL, "FBBannerID", "FBRectID", "FBRewaID", "FBFullID", "loadObjects"};
    return names;
}

std::size_t RemoteConfigReader::utf16Length(std::string_view text) {
    std::size_t units = 0;
    for (unsigned char c : text) {
        if ((c & 0xC0) == 0x80) continue;  // continuation byte
        units += (c >= 0xF0) ? 2 : 1;       // beyond the basic plane: a surrogate pair
    }
    return units;
}

std::optional<int> RemoteConfigReader::parseInteger(std::string_view text) {
    text = trim(text);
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
        if (value > 2147483648LL) return std::nullopt;  // no wrap-around
    }
    if (negative) value = -value;
    if (value > 2147483647LL) return std::nullopt;
    return static_cast<int>(value);
}

std::optional<float> RemoteConfigReader::parseNumber(std::string_view text) {
    const std::lconv* conv = std::localeconv();
    std::string_view point = conv && conv->decimal_point && *conv->decimal_point ? conv->decimal_point : ".";
    std::string_view group = conv && conv->thousands_sep ? conv->thousands_sep : "";

    text = trim(text);
    std::string plain;  // the number rewritten with "." for from_chars, which ignores the locale
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        if (text.front() == '-') plain += '-';
        text.remove_prefix(1);
    }
    bool digits = false;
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
        if (text.empty() || !isDigit(text.front())) return std::nullopt;
        while (!text.empty() && isDigit(text.front())) {
            plain += text.front();
            text.remove_prefix(1);
        }
    }
    if (!text.empty()) return std::nullopt;
    double value = 0;
    auto [end, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    if (end != plain.data() + plain.size()) return std::nullopt;
    if (ec == std::errc::result_out_of_range) {
        // Too small rounds to zero; too large is no float.
        if (plain.find("e-") == std::string::npos) return std::nullopt;
        value = 0;
    } else if (ec != std::errc()) {
        return std::nullopt;
    }
    if (std::fabs(value) > FLT_MAX) return std::nullopt;
    return static_cast<float>(value);
}

RemoteConfigReader::Report RemoteConfigReader::walk(const ValueSource& values, const ActivateAdObject& activateAdObject) {
    using C = AdController;
    Report report;
    int row = 0;
    std::string key;
    std::string text;

    auto read = [&](const char* name) {
        ++row;
        key = name;
        text = values(key);
        return text;
    };
    auto record = [&](std::string target, bool changed, std::string value) {
        report.steps.push_back({row, key, std::move(target), text, changed, std::move(value)});
    };
    auto assignIfAny = [&](const char* name, engine::Static<std::string>& field, const char* target) {
        read(name);
        if (!text.empty()) field = text;
        record(target, !text.empty(), field);
    };
    auto flagIfAny = [&](const char* name, engine::Static<bool>& field, const char* target) {
        read(name);
        if (!text.empty()) field = true;
        record(target, !text.empty(), boolText(field));
    };
    auto integerOrStop = [&](std::string_view part) {
        auto value = parseInteger(part);
        if (!value)
            throw StopWalk{"Remote value \"" + key + "\" = \"" + text + "\": \"" + std::string(part) +
                           "\" is not a whole number in the 32-bit range"};
        return *value;
    };
    auto storeNumber = [&](const char* name) {
        read(name);
        if (text.empty()) {
            record(std::string("store ") + name, false, "");
            return;
        }
        auto value = parseNumber(text);
        if (!value) throw StopWalk{"Remote value \"" + key + "\" = \"" + text + "\" is not a decimal number"};
        engine::Settings::setFloat(key, *value);
        record(std::string("store ") + name, true, floatText(*value));
    };

    try {
        read("prostarts");
        engine::Log::error("prostarts" + text);
        if (!text.empty()) C::ProLevelStartsDate = text;
        record("ProLevelStartsDate", !text.empty(), C::ProLevelStartsDate);

        assignIfAny("rateTxt", C::rateTextForToast, "rateTextForToast");
        storeNumber("phcloud");
        storeNumber("phcloud_hard");
        storeNumber("everyLDamage");
        storeNumber("everyLDamage_hard");

        read("needAds");
        bool on = !text.empty() && utf16Length(text) >= 3;
        if (on) C::canShowAds = true;
        record("canShowAds", on, boolText(C::canShowAds));

        read(XmlToFirebaseRemote::RateDesc);
        if (!text.empty()) C::RateDesc = values(key);  // read again for the assignment
        record("RateDesc", !text.empty(), C::RateDesc);

        read(XmlToFirebaseRemote::RateInLvls);
        if (!text.empty()) {
            C::RatingPopInLevels->clear();
            for (const std::string& part : splitUnderscore(text)) {
                int level = integerOrStop(part);  // the list keeps what came before a bad part
                C::RatingPopInLevels->push_back(level);
            }
        }
        record("RatingPopInLevels", !text.empty(), joinList(C::RatingPopInLevels));

        read("adsSdks");
        if (!text.empty()) {
            engine::Log::info("adsSdks=" + text);
            C::adsSdkData = splitUnderscore(text);
        }
        record("adsSdkData", !text.empty(), joinList(C::adsSdkData));

        flagIfAny("isAutoShoot", C::isAutoModeEnable, "isAutoModeEnable");
        flagIfAny("adOnExit", C::adOnExit, "adOnExit");
        flagIfAny("firstLAlsoAd", C::firstLevelAlsoAd, "firstLevelAlsoAd");
        flagIfAny("needAdOnLCLF", C::needAdOnLCLF, "needAdOnLCLF");

        read("needFBAd");
        C::needFBAd = text;
        if (!text.empty()) C::needFBAdOnLCLFalso = text.find("onLCLFalso") != std::string::npos;
        record("needFBAd", true, C::needFBAd);
        report.steps.push_back({row, key, "needFBAdOnLCLFalso", text, !text.empty(), boolText(C::needFBAdOnLCLFalso)});

        flagIfAny("needClose", C::needCloseOnRate, "needCloseOnRate");
        assignIfAny("onlineMessage", C::OnlineMessage, "OnlineMessage");

        read("needbanner");
        C::needFBBanner = text;
        record("needFBBanner", true, C::needFBBanner);
        read("loadingBanners");
        C::LOADING_Banners = text;
        record("LOADING_Banners", true, C::LOADING_Banners);

        assignIfAny("actr", C::actr, "actr");
        read("actr_rand");
        if (!text.empty()) C::actr_rand = integerOrStop(text);
        record("actr_rand", !text.empty(), std::to_string(C::actr_rand));
        read("actr_type");
        if (!text.empty()) C::actr_type = integerOrStop(text);
        record("actr_type", !text.empty(), std::to_string(C::actr_type));

        read("needWatchForUnlockLevels");
        C::needWatchForUnlockLevels = !text.empty();
        record("needWatchForUnlockLevels", true, boolText(C::needWatchForUnlockLevels));
        read(XmlToFirebaseRemote::PLCL);
        C::LP_AdPlacement_ClickTo = text;
        record("LP_AdPlacement_ClickTo", true, C::LP_AdPlacement_ClickTo);
        read(XmlToFirebaseRemote::PRICL);
        C::RP_AdPlacement_ClickTo = text;
        record("RP_AdPlacement_ClickTo", true, C::RP_AdPlacement_ClickTo);

        assignIfAny("FBBannerID", C::FBBannerID, "FBBannerID");
        assignIfAny("FBRectID", C::FBRectID, "FBRectID");
        assignIfAny("FBRewaID", C::FBRewaID, "FBRewaID");
        assignIfAny("FBFullID", C::FBFullID, "FBFullID");

        // The ad holders read their placements when they first load, so they come to life only now.
        key.clear();
        text.clear();
        if (!activateAdObject || !activateAdObject())
            throw StopWalk{"The ad object FBAdsGameObject is missing; the remote configuration walk stops"};
        report.adObjectActivated = true;
        report.steps.push_back({0, "", "FBAdsGameObject", "", true, "active"});

        read("loadObjects");
        C::loadObjects = !text.empty();
        record("loadObjects", true, boolText(C::loadObjects));

        engine::Log::info("READ DONE");
        report.completed = true;
    } catch (const StopWalk& stop) {
        engine::Log::error(stop.reason);
        report.stopRow = key.empty() ? 0 : row;
        report.stopKey = key;
        report.stopReason = stop.reason;
    }
    return report;
}

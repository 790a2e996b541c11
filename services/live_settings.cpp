/*
 * Holds the table that ties each AdController setting to its remote key and rule, and turns
 * current values into text. The table is built once, on first use, and the lookup and the walk
 * order both hand out pointers into it. The text methods visit the field variant, so they read the
 * live value through the stored pointer at the moment of the call and keep no copy.
 */
#include "services/live_settings.h"

#include <algorithm>
#include <cstdio>

#include "services/ad_controller.h"
#include "services/xml_to_firebase_remote.h"

namespace live_settings {

struct Table {
    // Each entry follows the member order of Setting: name, field, remote key, row, rule,
    // registered, page tokens, other tokens. The non-zero row numbers must stay unique and run
    // from 1 to 30 without a gap, because walkRows() promises that row N is at index N - 1. A new
    // remote setting therefore takes the next free number or renumbers the rows after it.
    static std::vector<Setting> make() {
        using A = AdController;
        using R = Rule;
        // Pages look for these in the two token settings; the rest are understood but ask nothing.
        const std::vector<std::string_view> bannerPages{"gl", "ls", "ps", "lflc", "dc", "exit"};
        const std::vector<std::string_view> videoPages{"gl", "menu", "ps", "lflc", "exit"};
        const std::vector<std::string_view> slots{"1", "2"};
        // Entries with rule None have an empty key and row 0, so the walk passes them by.
        // needFBAdOnLCLFalso names the key "needFBAd" but also has row 0: row 15 writes it along
        // with needFBAd, and a row of its own would read the same key twice.
        return {
            {"instance", &A::instance, "", 0, R::None, true, {}, {}},
            {"myDynamicLink", &A::myDynamicLink, "", 0, R::None, true, {}, {}},
            {"tempCounter", &A::tempCounter, "", 0, R::None, false, {}, {}},
            {"loadObjects", &A::loadObjects, "loadObjects", 30, R::Presence, true, {}, {}},
            {"FBBannerID", &A::FBBannerID, "FBBannerID", 26, R::AssignIfAny, true, {}, {}},
            {"FBRectID", &A::FBRectID, "FBRectID", 27, R::AssignIfAny, true, {}, {}},
            {"FBRewaID", &A::FBRewaID, "FBRewaID", 28, R::AssignIfAny, true, {}, {}},
            {"FBFullID", &A::FBFullID, "FBFullID", 29, R::AssignIfAny, true, {}, {}},
            {"LOADING_Banners", &A::LOADING_Banners, "loadingBanners", 19, R::Assign, true, {}, slots},
            {"actr", &A::actr, "actr", 20, R::AssignIfAny, true, {}, {}},
            {"actr_rand", &A::actr_rand, "actr_rand", 21, R::IntegerIfAny, true, {}, {}},
            {"actr_type", &A::actr_type, "actr_type", 22, R::IntegerIfAny, true, {}, {}},
            {"needFBBanner", &A::needFBBanner, "needbanner", 18, R::Assign, true, bannerPages, slots},
            {"OnlineMessage", &A::OnlineMessage, "onlineMessage", 17, R::AssignIfAny, true, {}, {}},
            {"needWatchForUnlockLevels", &A::needWatchForUnlockLevels, "needWatchForUnlockLevels", 23, R::Presence,
             true, {}, {}},
            {"needCloseOnRate", &A::needCloseOnRate, "needClose", 16, R::FlagIfAny, true, {}, {}},
            {"StrImgSprite1", &A::StrImgSprite1, "", 0, R::None, true, {}, {}},
            {"StrImgSprite2", &A::StrImgSprite2, "", 0, R::None, true, {}, {}},
            {"LP_AdPlacement_ClickTo", &A::LP_AdPlacement_ClickTo, XmlToFirebaseRemote::PLCL, 24, R::Assign, true, {}, {}},
            {"RP_AdPlacement_ClickTo", &A::RP_AdPlacement_ClickTo, XmlToFirebaseRemote::PRICL, 25, R::Assign, true, {},
             {}},
            {"adOnExit", &A::adOnExit, "adOnExit", 12, R::FlagIfAny, true, {}, {}},
            {"isAutoModeEnable", &A::isAutoModeEnable, "isAutoShoot", 11, R::FlagIfAny, true, {}, {}},
            // The codes of ad network B's video placements, as the dispatcher serves them.
            {"adsSdkData", &A::adsSdkData, "adsSdks", 10, R::TextListIfAny, true, {}, {"U", "I", "u", "i"}},
            {"RatingPopInLevels", &A::RatingPopInLevels, XmlToFirebaseRemote::RateInLvls, 9, R::IntListIfAny, true, {},
             {}},
            {"RateDesc", &A::RateDesc, XmlToFirebaseRemote::RateDesc, 8, R::AssignIfAnyReadAgain, true, {}, {}},
            {"rateTextForToast", &A::rateTextForToast, "rateTxt", 2, R::AssignIfAny, true, {}, {}},
            {"ProLevelStartsDate", &A::ProLevelStartsDate, "prostarts", 1, R::LogThenAssignIfAny, true, {}, {}},
            {"firebaseInitialized", &A::firebaseInitialized, "", 0, R::None, true, {}, {}},
            {"isInitDone", &A::isInitDone, "", 0, R::None, false, {}, {}},
            {"replyFromDeve", &A::replyFromDeve, "", 0, R::None, true, {}, {}},
            {"canShowAds", &A::canShowAds, "needAds", 7, R::FlagIfThreeChars, true, {}, {}},
            {"AdCounter", &A::AdCounter, "", 0, R::None, true, {}, {}},
            {"firstLevelAlsoAd", &A::firstLevelAlsoAd, "firstLAlsoAd", 13, R::FlagIfAny, false, {}, {}},
            {"needAdOnLCLF", &A::needAdOnLCLF, "needAdOnLCLF", 14, R::FlagIfAny, false, {}, {}},
            {"CurrentSelectedLevel", &A::CurrentSelectedLevel, "", 0, R::None, true, {}, {}},
            {"needFBAd", &A::needFBAd, "needFBAd", 15, R::AssignWithFlag, true, videoPages, {"onLCLFalso"}},
            {"needFBAdOnLCLFalso", &A::needFBAdOnLCLFalso, "needFBAd", 0, R::SetByRow, true, {}, {}},
            // No field: the walk stores these four as floats of the same name.
            {"phcloud", std::monostate{}, "phcloud", 3, R::StoreNumberIfAny, false, {}, {}},
            {"phcloud_hard", std::monostate{}, "phcloud_hard", 4, R::StoreNumberIfAny, false, {}, {}},
            {"everyLDamage", std::monostate{}, "everyLDamage", 5, R::StoreNumberIfAny, false, {}, {}},
            {"everyLDamage_hard", std::monostate{}, "everyLDamage_hard", 6, R::StoreNumberIfAny, false, {}, {}},
        };
    }
};

namespace {

std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') out += '\\', out += static_cast<char>(c);
        else if (c == '\n') out += "\\n";
        else if (c == '\t') out += "\\t";
        else if (c < 0x20 || c == 0x7F) {
            // Six characters and the terminator need 7 of the 8 bytes, as c is at most 0x7F here.
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\u%04x", c);
            out += hex;
        } else out += static_cast<char>(c);
    }
    return out + "\"";
}

// Merges several lambdas into one visitor, with overload resolution picking the one that matches
// the variant's current alternative.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
// Lets the lambda types be deduced from the braces, since they cannot be written out.
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

}  // namespace

// The function-local static is built on the first call, so code that runs during static
// initialisation can ask for it too. The vector is not changed afterwards, which keeps the span
// and the pointers taken from it valid.
std::span<const Setting> all() {
    static const std::vector<Setting> table = Table::make();
    return table;
}

const std::vector<const Setting*>& walkRows() {
    // Also built once. It stores addresses of entries in the table behind all(), so that table
    // must never be rebuilt or resized.
    static const std::vector<const Setting*> rows = [] {
        std::vector<const Setting*> out;
        for (const Setting& s : all())
            if (s.row > 0) out.push_back(&s);
        // Turns declared order into walk order: loadObjects is fourth in the table but has row 30
        // and ends up last, while ProLevelStartsDate has row 1 and comes first.
        std::sort(out.begin(), out.end(), [](const Setting* a, const Setting* b) { return a->row < b->row; });
        return out;
    }();
    return rows;
}

// A linear, case-sensitive search on the field name, not on the remote key: "needFBBanner" finds
// its row, but its key "needbanner" gives nullptr.
const Setting* find(std::string_view name) {
    for (const Setting& s : all())
        if (s.name == name) return &s;
    return nullptr;
}

// Returns at least one part, whatever the input: empty text gives one empty part, "a_" gives "a"
// and an empty part, and "a__b" gives three parts with an empty one in the middle. Callers that
// want no parts for empty text must test for that first.
std::vector<std::string> splitUnderscore(std::string_view text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        std::size_t at = text.find('_', start);
        parts.emplace_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) return parts;
        start = at + 1;
    }
}

// There is one handler for each alternative of Field and no catch-all, so a type added to the
// variant does not compile until it is named here. A plain bool and a StaticFlag share the name
// "bool".
std::string Setting::typeName() const {
    return std::visit(Overloaded{
                          [](std::monostate) { return "float"; },
                          [](engine::Static<bool>*) { return "bool"; },
                          [](engine::StaticFlag*) { return "bool"; },
                          [](engine::Static<int>*) { return "int"; },
                          [](engine::Static<std::string>*) { return "text"; },
                          [](engine::Static<std::vector<std::string>>*) { return "text array"; },
                          [](engine::Static<std::vector<int>>*) { return "int list"; },
                          [](engine::Static<std::shared_ptr<const engine::Sprite>>*) { return "sprite"; },
                          [](engine::Static<engine::Ref<AdController>>*) { return "controller"; },
                      },
                      field);
}

// Like typeName, this handles each alternative explicitly. A stored key has no field to read, so
// it gives an empty string; sprites and the controller only tell whether something is there.
std::string Setting::shown() const {
    return std::visit(Overloaded{
                          [](std::monostate) { return std::string(); },
                          [](engine::Static<bool>* f) { return std::string(f->get() ? "true" : "false"); },
                          [](engine::StaticFlag* f) { return std::string(*f ? "true" : "false"); },
                          [](engine::Static<int>* f) { return std::to_string(f->get()); },
                          [](engine::Static<std::string>* f) { return quoted(f->get()); },
                          [](engine::Static<std::vector<std::string>>* f) {
                              std::string out;
                              // Testing out for emptiness is enough to place the separators,
                              // because a quoted element has at least its two quote marks: out is
                              // empty only before the first one.
                              for (const std::string& e : f->get()) out += (out.empty() ? "" : ", ") + quoted(e);
                              return "[" + out + "]";
                          },
                          [](engine::Static<std::vector<int>>* f) {
                              std::string out;
                              for (int e : f->get()) out += (out.empty() ? "" : ", ") + std::to_string(e);
                              return "[" + out + "]";
                          },
                          [](engine::Static<std::shared_ptr<const engine::Sprite>>* f) {
                              return std::string(f->get() ? "set" : "none");
                          },
                          [](engine::Static<engine::Ref<AdController>>* f) {
                              return std::string(f->get().get() ? "set" : "none");
                          },
                      },
                      field);
}

// Only texts and lists differ from shown(); the generic handler at the end passes the other types
// on to it, so flags and numbers read the same in both forms.
std::string Setting::plain() const {
    return std::visit(Overloaded{
                          [](engine::Static<std::string>* f) { return f->get(); },
                          [](engine::Static<std::vector<std::string>>* f) {
                              std::string out;
                              // The separator depends on the index, not on out being empty as in
                              // shown(), because elements here are unquoted and may be empty. The
                              // list "", "a" must give "_a"; testing out would drop the underscore
                              // and lose the empty element. splitUnderscore can then restore a
                              // non-empty list whose elements contain no underscore.
                              for (std::size_t i = 0; i < f->get().size(); ++i) out += (i ? "_" : "") + f->get()[i];
                              return out;
                          },
                          [](engine::Static<std::vector<int>>* f) {
                              std::string out;
                              for (std::size_t i = 0; i < f->get().size(); ++i)
                                  out += (i ? "_" : "") + std::to_string(f->get()[i]);
                              return out;
                          },
                          [this](auto) { return shown(); },
                      },
                      field);
}

}  // namespace live_settings

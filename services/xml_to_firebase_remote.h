/*
 * Gives each remote key a C++ constant, so that code refers to a key by identifier while the
 * service's spelling stands in one place. The constants are used directly, and kAll offers the
 * same set as a table to loop over. The two must be kept in step by hand.
 */
#pragma once
// Names of remote-configuration keys. Only RateDesc, RateInLvls, PRICL and
// PLCL are read today; the rest name keys the remote side may still send.

class XmlToFirebaseRemote {
public:
    // The class only scopes its static members; no object of it can be made.
    XmlToFirebaseRemote() = delete;

    // Each constant points to a literal that lasts for the whole program. Compare keys by their
    // text, not by pointer.
    static constexpr const char* RateDesc = "rtdehtml";
    static constexpr const char* ShareDesc = "shde";
    static constexpr const char* RateInLvls = "rinlevels";
    static constexpr const char* ShareInLvls = "sinlevels";
    static constexpr const char* ThanksInLvls = "tinlevels";
    static constexpr const char* RateCoins = "rcoins";
    static constexpr const char* ShareCoins = "scoins";
    static constexpr const char* DiscountPopMenu = "dipopmenu";
    static constexpr const char* DiscountPopUPLS = "diupls";
    static constexpr const char* Addelay = "Addelay";
    static constexpr const char* lcaddelay = "lcaddelay";
    static constexpr const char* lfaddelay = "lfaddelay";
    static constexpr const char* prelfdelay = "prelfdelay";
    static constexpr const char* upldelay = "upldelay";
    static constexpr const char* RotationType = "RotationType";
    static constexpr const char* TzrVInThisPage = "TzrVInThisPage";
    static constexpr const char* XMLServerLink = "xmlServerLink";
    static constexpr const char* VForNextLevel = "VForNextLevel";
    static constexpr const char* showLockCars = "showLockCars";
    static constexpr const char* showLockLvs = "showLockLvs";
    static constexpr const char* RotationRewardType = "RotationRewardType";
    static constexpr const char* AdInpages = "Ainpages";
    static constexpr const char* urlFB = "urlFB";
    static constexpr const char* videoLink = "videoLink";
    static constexpr const char* videoYULink = "YULink";
    static constexpr const char* fexit = "fexit";
    static constexpr const char* fexit2 = "fexit2";
    static constexpr const char* fexitAd = "fexitAd";
    // The value is shorter than the identifier, so a key cannot be derived from the constant's
    // name.
    static constexpr const char* AdmobIsImpOnExit = "AdmobIsImpOnE";
    static constexpr const char* onEPageShownAd = "onEPageShownAd";
    static constexpr const char* needUpgradeCarWatchVideo = "needUpgradeCarWatchVideo";
    static constexpr const char* needtoWaitRate = "needtoWaitRate";
    static constexpr const char* videoYURect = "YURect";
    static constexpr const char* linkto = "linkto";
    static constexpr const char* directLevel = "directLevel";
    static constexpr const char* fixedFrameUpdate = "fixedFrameUpdate";
    static constexpr const char* videoExitButton = "vExitBtn";
    static constexpr const char* cPromoCode = "cpromocode";
    static constexpr const char* lPromoCode = "lpromocode";
    static constexpr const char* exita = "exita";
    // The value's spelling differs from the identifier's. It has to stay as it is, since a key
    // matches only by its exact text.
    static constexpr const char* ingameWentMaxTrials = "ingameMaxTrails";
    static constexpr const char* ingameexita = "ingexita";
    static constexpr const char* aicardata = "aicardata";
    static constexpr const char* PRICL = "PRICL";
    static constexpr const char* PLCL = "PLCL";

    /// Every constant as (name, value), in declared order.
    struct Entry {
        // For the first constant the pair is "RateDesc" and "rtdehtml".
        const char* name;
        const char* value;
    };
    // The size equals the 45 constants above. A new constant needs a larger size and its own entry
    // in the definition; an entry left out there would hold two null pointers.
    static const Entry kAll[45];
};

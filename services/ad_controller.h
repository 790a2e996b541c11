#pragma once
// The service controller. Its static fields are the live settings of the
// whole process: compiled-in below, overwritten once per run from the remote
// configuration, never stored. Pages read them directly.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/statics.h"
#include "engine/render/sprite.h"

#include "deployment_settings.h"
#include "kits/backend/dynamic_links.h"
#include "kits/backend/task.h"

namespace live_settings {
struct Table;
}

class AdController : public engine::Behaviour {
public:
    static inline engine::Static<engine::Ref<AdController>> instance{};
    static inline engine::Static<std::string> myDynamicLink{"noDynamicLink"};

private:
    static inline engine::Static<bool> tempCounter{false};

public:
    bool onExitPage = false;
    bool onTimeDone = false;

    static inline engine::Static<bool> loadObjects{false};
    // Ad network A placements: deployment settings, compiled in.
    static inline engine::Static<std::string> FBBannerID{deployment::kAdNetworkABanner};
    static inline engine::Static<std::string> FBRectID{deployment::kAdNetworkARectangle};
    static inline engine::Static<std::string> FBRewaID{deployment::kAdNetworkARewarded};
    static inline engine::Static<std::string> FBFullID{deployment::kAdNetworkAFullScreen};
    static inline engine::Static<std::string> LOADING_Banners{""};

    /// The ad object, inactive until the remote values have been read.
    engine::Ref<engine::GameObject> FBAdsGameObject;

    static inline engine::Static<std::string> actr{""};
    static inline engine::Static<int> actr_rand{-1};
    static inline engine::Static<int> actr_type{-1};
    static inline engine::Static<std::string> needFBBanner{"yes"};
    static inline engine::Static<std::string> OnlineMessage{"Coming Soon..!"};
    static inline engine::Static<bool> needWatchForUnlockLevels{true};
    static inline engine::Static<bool> needCloseOnRate{false};
    static inline engine::Static<std::shared_ptr<const engine::Sprite>> StrImgSprite1{};
    static inline engine::Static<std::shared_ptr<const engine::Sprite>> StrImgSprite2{};
    static inline engine::Static<std::string> LP_AdPlacement_ClickTo{""};
    static inline engine::Static<std::string> RP_AdPlacement_ClickTo{""};
    static inline engine::Static<bool> adOnExit{false};
    static inline engine::Static<bool> isAutoModeEnable{false};
    static inline engine::Static<std::vector<std::string>> adsSdkData{std::vector<std::string>{"U", "I", "iu"}};
    static inline engine::Static<std::vector<int>> RatingPopInLevels{};
    static inline engine::Static<std::string> RateDesc{""};
    static inline engine::Static<std::string> rateTextForToast{"Please give us good rating,\n Thank You..!"};
    static inline engine::Static<std::string> ProLevelStartsDate{"STARTS 22/08/1111"};
    /// Set once by the remote fetch's continuation, on any thread.
    static inline engine::StaticFlag firebaseInitialized{false};

private:
    /// Set once by the dependency check's continuation, on any thread.
    static inline engine::StaticFlag isInitDone{false};

public:
    static inline engine::Static<std::string> replyFromDeve{""};
    static inline engine::Static<bool> canShowAds{false};
    static inline engine::Static<int> AdCounter{0};

private:
    static inline engine::Static<bool> firstLevelAlsoAd{false};
    static inline engine::Static<bool> needAdOnLCLF{false};

public:
    static inline engine::Static<int> CurrentSelectedLevel{0};
    static inline engine::Static<std::string> needFBAd{""};
    static inline engine::Static<bool> needFBAdOnLCLFalso{false};

    /// One live setting as `vantoro config show` prints it.
    struct LiveSetting {
        std::string name;
        std::string type;       ///< "bool", "int", "text", "text array", "int list", "sprite", "controller"
        std::string value;      ///< texts quoted and escaped, lists in brackets
        std::string remoteKey;  ///< the remote key the walk reads for it; empty when none
    };
    /// Every static live setting in declared order, with its current value
    /// (services/live_settings.h is the table behind it).
    static std::vector<LiveSetting> liveSettings();

    /// Asks for one full-screen or rewarded video now. `forLCLF` marks a page
    /// video; false marks one the player asked for. True: an ad was asked to
    /// show, or (off Android and iOS) nothing could be and the editor answer
    /// stands in. Returns at once; nothing reports whether it was watched.
    static bool ShowAnyVideoAd(bool forLCLF);
    /// Network A's full-screen ad; false while needFBAd is shorter than 2 characters or no holder exists.
    static bool ShowFBNormal();
    /// Network A's rewarded video, on the same terms.
    static bool ShowFBReward();

    /// Walks the activated remote values into the live settings; activates FBAdsGameObject.
    void ReadRemoteConfig();
    /// Builds house-ad image 1 from "StrImg1" unless it exists (a value of
    /// fewer than 2 characters builds nothing), then schedules
    /// delaySecondSprite 0.5 s later on the instance when there is one. Text
    /// that is not base64, or longer than the cap, is an error line, leaves
    /// the image none and schedules nothing. A picture over the texture caps
    /// is an error line and leaves the image none; bytes the decoder cannot
    /// read are an error line and give a blank 2 × 2 image. The per-frame
    /// update runs it right after a walk that reached its end.
    static void createSprites();
    /// Builds house-ad image 2 from "StrImg2" on the same terms.
    void delaySecondSprite();
    /// `actualSprite`'s picture sent through the remote-value format (JPEG at
    /// quality 75, base64, back); nullptr for a sprite without a texture.
    static std::shared_ptr<const engine::Sprite> getImage(const engine::Sprite& actualSprite);
    /// Level events with CurrentSelectedLevel; before the backend is ready only an error line.
    static void fireLStarted();
    static void fireLCompleted();
    static void fireLFail();
    /// The deep-link handler; reads myDynamicLink, which holds the received link's address.
    void OnDynamicLink(const void* sender, const kits::backend::DynamicLinkEventArgs& args);

    void Awake() override;
    void Start() override;
    void Update() override;
    std::span<const engine::Operation> operations() const override;

private:
    /// The last walk of this controller reached "READ DONE".
    bool m_readDone = false;
    void delayFireBaseSync();
    void InitializeFirebaseComponents();
    static kits::backend::Task<kits::backend::Done> InitializeRemoteConfig();

    friend struct AdControllerProbe;  // tests read the private live settings
    friend class RemoteConfigReader;  // the walk writes every remote-driven setting
    friend struct live_settings::Table;  // the one list of the live settings
};

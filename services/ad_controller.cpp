/*
 * Brings up the backend, loads the remote settings and chooses which video ad to show. Awake
 * claims the instance and starts the dependency check. Backend callbacks only set isInitDone and
 * firebaseInitialized; Update picks these up in turn to start the fetch, then to activate the
 * values, run ReadRemoteConfig and build the house-ad images. ShowAnyVideoAd works from the
 * settings loaded that way, trying the FB holders before network B. Level events are dropped until
 * the backend is ready.
 */
#include "services/ad_controller.h"

#include <algorithm>
#include <cstdio>
#include <type_traits>
#include <variant>

#include "engine/core/log.h"
#include "engine/core/property_registry.h"
#include "engine/device/input.h"
#include "engine/device/local_clock.h"
#include "engine/device/system_info.h"
#include "engine/store/settings_store.h"
#include "kits/ads/network_b.h"
#include "kits/backend/analytics.h"
#include "kits/backend/backend.h"
#include "kits/backend/remote_config.h"
#include "services/ad_requests.h"
#include "services/ad_view_scene.h"
#include "services/interstitial_ad_scene.h"
#include "services/rewarded_video_ad_scene.h"
#include "engine/device/application.h"
#include "services/house_ad_images.h"
#include "services/live_settings.h"
#include "services/remote_config_reader.h"

namespace {

using live_settings::hasToken;

// An event that comes before the backend is ready is logged and lost; nothing queues it for later.
void sendLevelEvent(bool ready, const char* event, const char* notReadyLine) {
    if (!ready) {
        engine::Log::error(notReadyLine);
        return;
    }
    kits::backend::Analytics::LogEvent(
        event, kits::backend::Parameter{kits::backend::Analytics::kParameterLevel,
                                        static_cast<std::int64_t>(AdController::CurrentSelectedLevel.get())});
}

}  // namespace

// A setting whose field is std::monostate is only a stored key with no field behind it, so it is
// left out of the list.
std::vector<AdController::LiveSetting> AdController::liveSettings() {
    std::vector<LiveSetting> out;
    for (const live_settings::Setting& s : live_settings::all())
        if (!std::holds_alternative<std::monostate>(s.field)) out.push_back({s.name, s.typeName(), s.shown(), s.remoteKey});
    return out;
}

std::span<const engine::Operation> AdController::operations() const {
    static const engine::Operation ops[] = {
        engine::op<&AdController::ReadRemoteConfig>("ReadRemoteConfig"),
        engine::op<&AdController::delaySecondSprite>("delaySecondSprite"),
        engine::op<&AdController::fireLStarted>("fireLStarted"),
        engine::op<&AdController::fireLCompleted>("fireLCompleted"),
        engine::op<&AdController::fireLFail>("fireLFail"),
        engine::op<&AdController::ShowAnyVideoAd>("ShowAnyVideoAd"),
        engine::op<&AdController::ShowFBNormal>("ShowFBNormal"),
        engine::op<&AdController::ShowFBReward>("ShowFBReward"),
    };
    return ops;
}

// There are two paths: forLCLF is the level-end page, with its own switches and the rating rule,
// and the other is a video the player asked for, which works through adsSdkData. True means a
// video was started, or that the platform is neither Android nor iOS and the end of the method was
// reached.
bool AdController::ShowAnyVideoAd(bool forLCLF) {
    // Recorded before any check, so refused requests are in the record too.
    AdRequests::record({AdRequest::Kind::Video, forLCLF});
    using kits::ads::AdNetworkB;
    using kits::backend::Analytics;
    const auto trueFalse = [](bool v) { return std::string(v ? "True" : "False"); };
    const int level = CurrentSelectedLevel;
    // Level 0 passes only with firstLevelAlsoAd. A closed gate does not return here; it falls
    // through to the platform check at the end.
    const bool gateOpen = canShowAds && (level > 0 || firstLevelAlsoAd);
    if (!gateOpen) {
        engine::Log::info("No video network is ready");
    } else if (forLCLF) {
        const std::vector<int>& rating = RatingPopInLevels;
        const bool ratingLevel = std::find(rating.begin(), rating.end(), level) != rating.end();
        // An unrated game shows no video on a rating level. RatePrompt opens its dialog from the
        // same list and the same "IsRated" value, so the two conditions must stay in step.
        if (!needAdOnLCLF || (ratingLevel && engine::Settings::getString("IsRated") != "true")) {
            engine::Log::info("wait for Ad for LCLF needAdOnLCLF=" + trueFalse(needAdOnLCLF) + ", forLCLF" +
                              trueFalse(forLCLF));
            return false;
        }
        // Level 3 sends "showAnyVideoLFLC3" and then the plain name, giving a count per level and
        // a total.
        const auto pageEvents = [level] {
            Analytics::LogEvent("showAnyVideoLFLC" + std::to_string(level));
            Analytics::LogEvent("showAnyVideoLFLC");
        };
        // ShowFBNormal comes first in the test, so the events go out only once it has reported a
        // video showing.
        if (needFBAdOnLCLFalso && ShowFBNormal()) {
            pageEvents();
            engine::Log::info("Showing FB on LCLF");
            return true;
        }
        // Answers false on every platform; the level-end path does not reach the fallback at the
        // end.
        if (!AdNetworkB::IsReady("video")) return false;
        pageEvents();
        engine::Log::info("Showing network B normal video on LCLF");
        AdNetworkB::Show("video");
        return true;
    } else {
        // Wraps before the list is read: with three codes, a counter of 3 starts again at 0. It
        // also covers a list that has become shorter since the last request.
        if (AdCounter >= static_cast<int>(adsSdkData->size())) AdCounter = 0;
        if (ShowFBReward()) {
            engine::Log::info("FBR is showing..!");
            Analytics::LogEvent("showAnyVideoR");
            return true;
        }
        if (ShowFBNormal()) {
            engine::Log::info("FBN is showing..!");
            Analytics::LogEvent("showAnyVideoR");
            return true;
        }
        // The code matters only for network B, as both FB holders have been tried by now.
        const std::string code = adsSdkData->at(static_cast<std::size_t>(AdCounter.get()));
        engine::Log::info("ShowAnyVideoAd Now " + engine::printable(code, 200));
        // Placements are tried in the order listed. A code that matches none of the cases leaves
        // the list empty, and the request goes on to the next-code step below.
        std::vector<const char*> placements;
        if (code == "I") {
            engine::Log::info("Code I: network B rewarded video");
            placements = {"rewardedVideo"};
        } else if (code == "U") {
            engine::Log::info("Code U: network B rewarded video, then its normal video");
            placements = {"rewardedVideo", "video"};
        } else if (code == "i" || code == "u") {
            // Normal video first here, the reverse of "U".
            placements = {"video", "rewardedVideo"};
        }
        for (const char* placement : placements) {
            if (!AdNetworkB::IsReady(placement)) continue;
            Analytics::LogEvent("showAnyVideoR");
            engine::Log::info(std::string("Showing network B ") +
                              (std::string_view(placement) == "video" ? "normal video" : "rewarded video"));
            // Returning here leaves AdCounter alone, so the next request begins with the same
            // code.
            AdNetworkB::Show(placement);
            return true;
        }
        // Moves on only after a code has yielded nothing. The new code is used by the next
        // request, not by this one.
        AdCounter = AdCounter + 1;
    }
    // Reached with the gate closed or with no video found. Phones answer false; other platforms
    // answer true without showing anything, so callers carry on as if a video had started.
    if (engine::Application::platform() == engine::RuntimePlatform::Android ||
        engine::Application::platform() == engine::RuntimePlatform::IPhonePlayer)
        return false;
    engine::Log::error("in Editor show video.");
    return true;
}

bool AdController::ShowFBNormal() {
    // A value of fewer than two units switches the FB ads off.
    if (RemoteConfigReader::utf16Length(needFBAd.get()) < 2) return false;
    // The walk activates the holders after it sets needFBAd; a walk that stopped between leaves none.
    InterstitialAdScene* holder = InterstitialAdScene::mee->get();
    return holder && holder->ShowInterstitial();
}

bool AdController::ShowFBReward() {
    // The same setting governs both kinds; there is no separate one for rewarded videos.
    if (RemoteConfigReader::utf16Length(needFBAd.get()) < 2) return false;
    RewardedVideoAdScene* holder = RewardedVideoAdScene::mee->get();
    return holder && holder->ShowRewardedVideo();
}

void AdController::Awake() {
    gameObject().markPersistent();
    // A second controller stops here, so the dependency check and the link receiver are not set up
    // twice.
    if (instance->get() != nullptr) {
        engine::Log::info("already..!");
        return;
    }
    instance = this;

    // Written once and then kept, so it holds the date of the first run that got here. 7 March is
    // stored as "M3D7", without padding or year.
    if (!engine::Settings::hasKey("HeatMapDate")) {
        engine::DateTime today = engine::LocalClock::now();
        engine::Settings::setString("HeatMapDate",
                                    "M" + std::to_string(today.month()) + "D" + std::to_string(today.day()));
    }
    if (!engine::Settings::hasKey("myHeatMapKey"))
        engine::Settings::setString("myHeatMapKey", engine::SystemInfo::deviceUniqueIdentifier());
    if (!engine::Settings::hasKey("heatmapstring")) engine::Settings::setString("heatmapstring", "*");

    delayFireBaseSync();

    // The handler expects myDynamicLink to hold the link it was called for.
    engine::Ref<AdController> self = this;
    kits::backend::DynamicLinks::addDynamicLinkReceived(
        [self](const void* sender, const kits::backend::DynamicLinkEventArgs& args) {
            // Stored even when the controller is gone; only the handler call depends on the handle
            // still finding it.
            myDynamicLink = args.ReceivedDynamicLink.url;
            if (AdController* controller = self.get()) controller->OnDynamicLink(sender, args);
        });

    if (engine::Settings::hasKey("myCountryID") && engine::Settings::hasKey("myCountryName"))
        engine::Log::info("alreadyCountry=" + engine::printable(engine::Settings::getString("myCountryID")));
}

void AdController::delayFireBaseSync() {
    using namespace kits::backend;
    // Runs on a backend thread: only the flag and the log.
    App::CheckAndFixDependenciesAsync().ContinueWith([](Task<DependencyStatus> task) {
        DependencyStatus status = task.Result();
        if (status == DependencyStatus::Available) {
            // Comes before the flag, since Update may start the fetch as soon as isInitDone is
            // true.
            App::DefaultInstance();
            isInitDone = true;
            engine::Log::info("Backend ready: dependencies available");
        } else {
            engine::Log::error("Could not resolve all backend dependencies: " + std::string(statusName(status)));
        }
    });
}

// Does not wait for the backend, so network B can be starting up while the remote settings are
// still on their way.
void AdController::Start() { kits::ads::AdNetworkB::Initialize(deployment::kAdNetworkBGameIdentifier); }

kits::backend::Task<kits::backend::Done> AdController::InitializeRemoteConfig() {
    return kits::backend::RemoteConfig::FetchAsync(0);
}

void AdController::InitializeFirebaseComponents() {
    using namespace kits::backend;
    // Runs on a backend thread whether the fetch worked or not: only the flag and the log.
    WhenAll({InitializeRemoteConfig()}).ContinueWith([](Task<Done>) {
        engine::Log::error("RemoteConfig done..!");
        firebaseInitialized = true;
    });
}

void AdController::Update() {
    // tempCounter makes this a one-time step: the fetch starts on the first Update that sees the
    // backend ready.
    if (!tempCounter && isInitDone) {
        tempCounter = true;
        engine::Log::error("database saved..!");
        InitializeFirebaseComponents();
    }
    if (firebaseInitialized && !onTimeDone) {
        // Set before the work, so a walk that stops early is not tried again on the next frame.
        onTimeDone = true;
        engine::Log::error("Activating the fetched remote values");
        // Must come before ReadRemoteConfig, which reads the activated values.
        kits::backend::RemoteConfig::ActivateFetched();
        ReadRemoteConfig();
        // The values are activated and the instance exists for image 2 to
        // follow; a walk that stopped ends this step, as it ends the walk.
        if (m_readDone) createSprites();
    }
    // Escape works as a toggle. With the "exit" token set, the first press asks for a level-end
    // video and marks the exit page open; the next press only clears the mark. Without the token,
    // a press just clears it.
    if (engine::Input::GetKeyDown(engine::KeyCode::Escape)) {
        if (!onExitPage && hasToken(*needFBAd, "exit")) {
            ShowAnyVideoAd(true);
            // Set whether or not a video was shown, as the answer of ShowAnyVideoAd is not used.
            onExitPage = true;
            if (hasToken(*needFBBanner, "exit")) AdViewScene::show_Bottom(true);
        } else {
            onExitPage = false;
        }
    }
}

void AdController::ReadRemoteConfig() {
    // Cleared first, so a repeated read that stops early does not keep the earlier success.
    m_readDone = false;
    auto report = RemoteConfigReader::walk([](std::string_view key) { return kits::backend::RemoteConfig::GetValue(key); },
                             [this] {
                                 // Without the ads object the callback answers false, which tells
                                 // the walk that the ad holders could not be activated.
                                 engine::GameObject* ads = FBAdsGameObject.get();
                                 if (!ads) return false;
                                 ads->setActive(true);
                                 return true;
                             },
                             RemoteConfigReader::playerNumberFormat());
    m_readDone = report.completed;
}

namespace {
// False when the text was refused at decoding: the build stops there.
bool buildHouseAdImage(std::string_view key, std::shared_ptr<const engine::Sprite>& target) {
    std::string text = kits::backend::RemoteConfig::GetValue(key);
    // An image already made, or a setting of fewer than two units, counts as done and not as a
    // failure, so the second image can still follow the first.
    if (target || RemoteConfigReader::utf16Length(text) < 2) return true;
    std::string reason;
    bool badText = false;
    auto sprite = house_ad::spriteFromBase64(text, std::string(key), reason, badText);
    if (!sprite) {
        engine::Log::error("House-ad image " + std::string(key) + " not made: " + reason);
        // Only refused text answers false. Other failures are logged and let the next image have
        // its turn.
        return !badText;
    }
    // A sprite that comes with a reason is the blank one. It is still stored in target, so later
    // calls do not build it again.
    if (!reason.empty())
        engine::Log::error("House-ad image " + std::string(key) + " is no picture we can read (" + reason +
                           "): it stays blank");
    target = std::move(sprite);
    engine::Log::info("Image REady..!");
    return true;
}
}  // namespace

void AdController::createSprites() {
    // If the text of the first image is refused, the second is never scheduled.
    if (!buildHouseAdImage("StrImg1", StrImgSprite1.get())) return;
    // The method is named by text, so renaming delaySecondSprite means changing this string and
    // the entry in operations() as well.
    if (AdController* self = instance->get()) self->invoke("delaySecondSprite", 0.5);
}

void AdController::delaySecondSprite() { buildHouseAdImage("StrImg2", StrImgSprite2.get()); }

// Sends a sprite's texture through JPG and base64 and back through the decoder used for the
// house-ad images. Null means that the sprite had no texture or that the result could not be
// decoded.
std::shared_ptr<const engine::Sprite> AdController::getImage(const engine::Sprite& actualSprite) {
    if (!actualSprite.texture()) {
        engine::Log::error("getImage: the sprite has no texture");
        return nullptr;
    }
    std::string text = house_ad::encodeBase64(actualSprite.texture()->encodeToJPG(75));
    engine::Log::info("base64String=" + std::to_string(text.size()));
    std::string reason;
    bool badText = false;
    auto sprite = house_ad::spriteFromBase64(text, actualSprite.name, reason, badText);
    if (!sprite) {
        engine::Log::error("getImage: " + reason);
        return nullptr;
    }
    engine::Log::info("txtt W=" + std::to_string(sprite->texture()->width()) + "," +
                      std::to_string(sprite->texture()->height()));
    return sprite;
}

void AdController::fireLStarted() {
    sendLevelEvent(isInitDone, kits::backend::Analytics::kEventLevelStart, "fire not inited fireLStarted");
}
// A completed level goes out as the level-up event and a failed one as level-end, which matters
// when reading the reports.
void AdController::fireLCompleted() {
    sendLevelEvent(isInitDone, kits::backend::Analytics::kEventLevelUp, "fire not inited fireLCompleted");
}
void AdController::fireLFail() {
    sendLevelEvent(isInitDone, kits::backend::Analytics::kEventLevelEnd, "fire not inited fireLFailed");
}

// The arguments are unused; the link is read from myDynamicLink, which the receiver in Awake fills
// just before the call.
void AdController::OnDynamicLink(const void*, const kits::backend::DynamicLinkEventArgs&) {
    // A link with this token tags the analytics user with the device model and leaves a stored
    // mark that lasts beyond this run.
    if (hasToken(*myDynamicLink, "tzrtester")) {
        kits::backend::Analytics::SetUserProperty("tzrtester", engine::SystemInfo::deviceModel());
        engine::Settings::setInt("tzrtester", 1000);
    }
    engine::Log::error("Received dynamic link " + engine::printable(*myDynamicLink));
}

namespace {
engine::FieldType boolType() { return engine::scalarType(engine::ValueKind::Bool); }

// The three instance fields are added by hand and the live settings come from their table, so a
// setting marked as registered there needs no line here.
const bool kRegistered = [] {
    using A = AdController;
    auto builder = engine::PropertyRegistry::global()
                       .add<A>("AdController", "Behaviour")
                       .field("onExitPage", &A::onExitPage)
                       .field("onTimeDone", &A::onTimeDone)
                       .field("FBAdsGameObject", &A::FBAdsGameObject);
    for (const live_settings::Setting& s : live_settings::all()) {
        if (!s.registered) continue;
        // The type held by the variant picks the branch at compile time: no field adds nothing, a
        // flag gets its own getter and setter, and the rest register directly.
        std::visit(
            [&](auto field) {
                using F = std::remove_pointer_t<decltype(field)>;
                if constexpr (std::is_same_v<decltype(field), std::monostate>) {
                    // a stored key, no field
                } else if constexpr (std::is_same_v<F, engine::StaticFlag>) {
                    // A StaticFlag is exposed as a plain bool, so it is converted in both
                    // directions.
                    builder.staticCustom(
                        s.name, boolType(), [field] { return engine::Value(static_cast<bool>(*field)); },
                        [field](const engine::Value& v, std::string& error) {
                            auto* b = v.as<bool>();
                            // The comma expression fills in the error and then returns false; the
                            // flag keeps its old value when the type is wrong.
                            if (!b) return error = "expects bool, got " + v.describe(), false;
                            *field = *b;
                            return true;
                        });
                } else {
                    builder.staticField(s.name, *field);
                }
            },
            s.field);
    }
    return true;
}();
}  // namespace

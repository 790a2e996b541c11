/*
 * Shows house-ad pictures on a placement's image, opens its link on a tap and downloads remote
 * pictures as textures. Pictures come from AdController's two sprites; the chosen one sets the
 * colour of the main image, which is then copied to the companion. A download starts a fetch whose
 * answer is posted to the main thread, where a polling routine on a persistent host object picks
 * it up and completes the task. Addresses are checked before anything is opened or fetched.
 */
#include "services/portraite_ad_placement_tzr.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/property_registry.h"
#include "engine/core/text.h"
#include "engine/core/routine.h"
#include "engine/core/world.h"
#include "engine/device/application.h"
#include "kits/backend/backend.h"
#include "services/ad_controller.h"
#include "services/house_ad_download.h"
#include "services/house_ad_images.h"

namespace {

constexpr double kPollSeconds = 0.033;
constexpr std::string_view kHostName = "RemoteTextureDownloads";

// Owns the download routines: GetRemoteTexture is static, and a routine needs a
// behaviour that outlives scene loads.
class RemoteTextureHost : public engine::Behaviour {};

// Reuses the host among the root objects, or makes one. A root already asked to be destroyed is
// passed over, since routines started on it would end with it.
RemoteTextureHost& host(engine::World& world) {
    for (engine::GameObject* root : world.roots())
        if (root->name() == kHostName && !root->destroyRequested())
            if (auto* h = root->getComponent<RemoteTextureHost>()) return *h;
    engine::GameObject& object = world.createObject(std::string(kHostName));
    object.markPersistent();
    return object.addComponent<RemoteTextureHost>();
}

// Addresses in log lines are cut: a remote value may be megabytes long.
constexpr std::size_t kShownAddress = 200;
std::string printable(const std::string& url) { return engine::printable(url, kShownAddress); }

// The hand-over point between the fetch callback and the waiting routine. Both hold it by
// shared_ptr, so it lives until the later of the two lets go.
struct Pending {
    bool done = false;
    house_ad::Fetched fetched;
};

// The parameters are taken by value because the routine outlives the call that started it; a
// reference to the caller's url would dangle after the first wait. Each way out completes the
// result exactly once.
engine::Routine downloadRoutine(std::shared_ptr<Pending> pending, PortraiteAdPlacement_Tzr::TextureResult result,
                                std::string url) {
    while (!pending->done) co_await engine::waitSecondsUnscaled(kPollSeconds);
    if (!pending->fetched.ok) {
        result.complete(nullptr);
        co_return;
    }
    auto texture = std::make_shared<engine::Texture2D>(2, 2);
    if (auto loaded = texture->loadImage(pending->fetched.body); !loaded) {
        engine::Log::error("GetRemoteTexture " + printable(url) + ": " + loaded.error);
        result.complete(nullptr);
        co_return;
    }
    result.complete(std::move(texture));
}

std::string schemeOf(const std::string& url) {
    auto colon = url.find(':');
    if (colon == std::string::npos) return {};
    return engine::lowered(std::string_view(url).substr(0, colon));
}

// Takes bytes as unsigned, so the bytes of non-ASCII UTF-8 characters are not mistaken for control
// characters where char is signed.
bool hasUnsafeCharacters(const std::string& url) {
    return std::any_of(url.begin(), url.end(), [](unsigned char c) { return c <= ' ' || c == 0x7f; });
}

}  // namespace

// A null pointer clears the reference, and the methods that use the images then skip that element.
void PortraiteAdPlacement_Tzr::setImages(engine::Image* img, engine::Image* img2) {
    Img = img ? engine::Ref<engine::Image>(*img) : engine::Ref<engine::Image>();
    Img2 = img2 ? engine::Ref<engine::Image>(*img2) : engine::Ref<engine::Image>();
}

void PortraiteAdPlacement_Tzr::OnEnable() { refreshAds(); }

// Only the alpha of temp changes, so the red, green and blue set for the placement survive being
// hidden and come back with the next sprite.
void PortraiteAdPlacement_Tzr::show(const std::shared_ptr<const engine::Sprite>& sprite) {
    engine::Image* img = Img.get();
    if (!img) return;
    if (sprite) {
        img->sprite = sprite;
        img->preserveAspect = true;
        temp.a = 1;
    } else {
        temp.a = 0;
    }
    img->color = temp;
}

// Must run after show(), whose new colour it copies; run earlier, the companion would keep the
// previous visibility.
void PortraiteAdPlacement_Tzr::matchCompanion() {
    engine::Image* img = Img.get();
    engine::Image* img2 = Img2.get();
    if (img && img2) img2->color = img->color;
}

void PortraiteAdPlacement_Tzr::refreshAds() {
    if (thisAdType == AdPlacementType_Tzr::Left) show(AdController::StrImgSprite1.get());
    else if (thisAdType == AdPlacementType_Tzr::Right) show(AdController::StrImgSprite2.get());
    matchCompanion();
}

void PortraiteAdPlacement_Tzr::setRandom(int count) {
    if (count == 1) show(AdController::StrImgSprite1.get());
    else if (count == 2) show(AdController::StrImgSprite2.get());
    matchCompanion();
}

std::string PortraiteAdPlacement_Tzr::linkRefusal(const std::string& url) {
    if (url.empty()) return {};
    std::string scheme = schemeOf(url);
    if (scheme != "http" && scheme != "https" && scheme != "market")
        return "only http, https and market addresses open";
    if (hasUnsafeCharacters(url)) return "an address with white space or control characters does not open";
    return {};
}

void PortraiteAdPlacement_Tzr::onImageClick() {
    engine::Image* img = Img.get();
    // The empty address has to be caught here, because linkRefusal returns an empty reason for it,
    // just as it does for one that may open.
    if (linkTo.empty() || !img || !img->sprite) return;
    if (std::string why = linkRefusal(linkTo); !why.empty()) {
        engine::Log::error("House ad: not opening '" + printable(linkTo) + "': " + why);
        return;
    }
    engine::Application::openURL(linkTo);
}

PortraiteAdPlacement_Tzr::TextureResult PortraiteAdPlacement_Tzr::GetRemoteTexture(const std::string& url) {
    TextureResult result;
    std::string scheme = schemeOf(url);
    // Narrower than linkRefusal: a market address can be opened by a tap but not downloaded.
    if ((scheme != "http" && scheme != "https") || hasUnsafeCharacters(url)) {
        result.complete(nullptr, "GetRemoteTexture: refusing '" + printable(url) + "': only http and https addresses");
        return result;
    }
    engine::World* world = engine::World::currentOrNull();
    if (!world) {
        result.complete(nullptr, "GetRemoteTexture: no world to run in");
        return result;
    }
    auto pending = std::make_shared<Pending>();
    // The callback holds the queue itself rather than the world, so it can still post if the world
    // has gone by the time the answer arrives.
    std::shared_ptr<engine::MainThreadQueue> queue = world->mainThreadQueue();
    double timeout = kits::backend::Backend::setup().fetchTimeoutSeconds;
    house_ad::fetchAsync(url, timeout, house_ad::kMaxFileBytes, [pending, queue](house_ad::Fetched fetched) {
        // Only the main thread touches `pending`.
        queue->post([pending, fetched = std::move(fetched)]() mutable {
            // The answer is stored before done is set, as the routine reads it once it sees the
            // flag.
            pending->fetched = std::move(fetched);
            pending->done = true;
        });
    });
    // Starting the routine after the fetch loses nothing: an answer that is already in simply ends
    // the wait at its first check.
    host(*world).startRoutine(downloadRoutine(pending, result, url));
    return result;
}

std::span<const engine::Operation> PortraiteAdPlacement_Tzr::operations() const {
    static const engine::Operation ops[] = {
        engine::op<&PortraiteAdPlacement_Tzr::refreshAds>("refreshAds"),
        engine::op<&PortraiteAdPlacement_Tzr::onImageClick>("onImageClick"),
        engine::op<&PortraiteAdPlacement_Tzr::setRandom>("setRandom"),
    };
    return ops;
}

// A named struct, not a lambda as the other scene class uses, because the header makes it a friend
// and registration needs the addresses of the private Img, Img2 and temp. The enum labels must
// stay in the order of AdPlacementType_Tzr.
struct PortraiteAdPlacementRegistration {
    static bool run() {
        using P = PortraiteAdPlacement_Tzr;
        engine::PropertyRegistry::global()
            .add<P>("PortraiteAdPlacement_Tzr", "Behaviour")
            .field("linkTo", &P::linkTo)
            .field("Img", &P::Img)
            .field("Img2", &P::Img2)
            .field("thisAdType", &P::thisAdType, engine::enumType({"Left", "Right", "Random"}))
            .field("temp", &P::temp);
        return true;
    }
};

namespace {
const bool kRegistered = PortraiteAdPlacementRegistration::run();
}  // namespace

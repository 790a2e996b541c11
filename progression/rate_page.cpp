/*
 * Runs the rating dialog and the list of listeners that hear of a rating. Awake publishes the page
 * through instance and hides it, so that Open can be called later from elsewhere. Open resets the
 * view, StarClick decides which way out is offered, and ThankYouClick or RateClick stores
 * "IsRated", raises the event and hides the page. Listeners sit behind a mutex, and raise works on
 * a copy of the list.
 */
#include "progression/rate_page.h"

#include <algorithm>

#include "engine/audio/sound.h"
#include "engine/core/log.h"
#include "engine/core/property_registry.h"
#include "engine/device/application.h"
#include "engine/store/settings_store.h"
#include "kits/backend/analytics.h"
#include "kits/tween/tween.h"
#include "platform/kvtools.h"
#include "services/ad_controller.h"

namespace {
// Lengths count UTF-16 code units, as the live settings' texts are measured.
std::size_t utf16Length(const std::string& text) {
    // A two-byte "é" counts 1 and a four-byte emoji counts 2, so a text of one emoji has length 2.
    std::size_t units = 0;
    for (unsigned char c : text) {
        if ((c & 0xC0) == 0x80) continue;  // continuation byte
        units += c >= 0xF0 ? 2 : 1;        // four-byte sequences need a surrogate pair
    }
    return units;
}

// The value is the text "true", which is what RatePrompt and AdController compare against.
void markRated() { engine::Settings::setString("IsRated", "true"); }
}  // namespace

// Numbers start at 1, which leaves 0 free to mean "not added". The shared copy is made before the
// lock is taken, to keep the locked part short.
RateSuccessEvent::Subscription RateSuccessEvent::subscribe(RateSuccessCheck listener) {
    if (!listener) return 0;
    auto shared = std::make_shared<const RateSuccessCheck>(std::move(listener));
    std::lock_guard lock(m_mutex);
    const Subscription id = m_next++;
    m_listeners.emplace_back(id, std::move(shared));
    return id;
}

// Erasing keeps the order of the remaining listeners, which raise relies on to call them in the
// order they subscribed.
bool RateSuccessEvent::unsubscribe(Subscription subscription) {
    std::lock_guard lock(m_mutex);
    for (auto it = m_listeners.begin(); it != m_listeners.end(); ++it)
        if (it->first == subscription) {
            m_listeners.erase(it);
            return true;
        }
    return false;
}

bool RateSuccessEvent::hasListeners() const {
    std::lock_guard lock(m_mutex);
    return !m_listeners.empty();
}

std::size_t RateSuccessEvent::listenerCount() const {
    std::lock_guard lock(m_mutex);
    return m_listeners.size();
}

void RateSuccessEvent::raise() {
    // Shared pointers keep a listener alive until its call is over, even if another one
    // unsubscribes it meanwhile. One removed that way is still called in this round.
    std::vector<std::shared_ptr<const RateSuccessCheck>> snapshot;
    {
        std::lock_guard lock(m_mutex);
        snapshot.reserve(m_listeners.size());
        for (const auto& [id, listener] : m_listeners) snapshot.push_back(listener);
    }
    // The lock is already released here. std::mutex is not recursive, so a listener that
    // subscribes or unsubscribes would otherwise block on it.
    for (const auto& listener : snapshot) (*listener)();
}

void RateSuccessEvent::clear() {
    std::lock_guard lock(m_mutex);
    m_listeners.clear();
    // Numbering starts again, so a number handed out before clear must not be used afterwards: it
    // may name a new listener.
    m_next = 1;
}

std::span<const engine::Operation> RatePage::operations() const {
    // Static storage keeps the table valid behind the returned span.
    static const engine::Operation ops[] = {
        engine::op<&RatePage::Open>("Open"),
        engine::op<&RatePage::StarClick>("StarClick"),
        engine::op<&RatePage::ThankYouClick>("ThankYouClick"),
        engine::op<&RatePage::RateClick>("RateClick"),
        engine::op<&RatePage::justClose>("justClose"),
        engine::op<&RatePage::Close>("Close"),
    };
    return ops;
}

void RatePage::Awake() {
    instance = this;
    gameObject().setActive(false);
}

void RatePage::Open() {
    // StarClick shows this button for fewer than four stars, whatever the setting says here.
    engine::setActive(closeButton, AdController::needCloseOnRate);
    if (engine::Settings::hasKey("feedback")) {
        if (engine::Text* answer = deveAnswer.get()) answer->gameObject().setActive(true);
        engine::setActive(feedBAckObj, false);
    }
    const std::string& reply = AdController::replyFromDeve;
    // A reply of fewer than two units counts as none, and the label keeps the text it had.
    if (utf16Length(reply) >= 2)
        if (engine::Text* answer = deveAnswer.get()) answer->text = reply;
    engine::setActive(feedBAckObj, false);
    engine::Log::info("Open rate");
    gameObject().setActive(true);
    // StarClick only lights stars, so the ones from an earlier visit must be put out here.
    for (auto& star : FillStars) engine::setActive(star, false);
    engine::setActive(ThankYouBtn, false);
    engine::setActive(RateBtn, false);
    const std::string& desc = AdController::RateDesc;
    if (!desc.empty())
        if (engine::Text* label = Desc.get()) label->text = desc;
    if (engine::GameObject* popUp = PopUp.get()) {
        // The popup is put at its resting place first, because the slide ends there.
        popUp->transform().setLocalPosition({0, 0, 0});
        kits::tween::moveFrom(*popUp, {.y = 1000, .time = 0.4, .local = true, .ease = kits::tween::Ease::Spring});
    }
}

void RatePage::StarClick(int StarCount) {
    tempStarCount = StarCount;
    // Each star a step higher than the one before.
    engine::sound::flat("star_tap", 0.9f, 0.8f + 0.1f * float(std::clamp(StarCount, 1, 10)));
    // Both buttons go first, so that changing from 5 stars to 2 leaves only the thank-you button.
    engine::setActive(RateBtn, false);
    engine::setActive(ThankYouBtn, false);
    // Bounded by the list as well as by the count: 7 stars with five images lights five, and zero
    // or a negative count lights none.
    for (std::size_t i = 0; i < FillStars.size() && static_cast<long long>(i) < StarCount; ++i)
        engine::setActive(FillStars[i], true);
    kits::backend::Analytics::LogEvent(std::to_string(StarCount) + "Stars");
    if (StarCount >= 4) {
        engine::setActive(RateBtn, true);
        kvtools::ShowToast("Thank You, Please Rate in Google Play Store..!");
    } else {
        engine::setActive(ThankYouBtn, true);
        engine::setActive(feedBAckObj, true);
        engine::setActive(closeButton, true);
    }
}

void RatePage::ThankYouClick() {
    // Stored before the listeners run, so they already see the game as rated.
    markRated();
    if (RateSuccessCallBack.hasListeners()) RateSuccessCallBack.raise();
    Close();
}

void RatePage::RateClick() {
    // Stored before the store page opens, so the rating counts even if the player does not come
    // back to the game.
    markRated();
    engine::Application::openURL("market://details?id=" + engine::Application::identifier());
    if (RateSuccessCallBack.hasListeners()) RateSuccessCallBack.raise();
    Close();
}

void RatePage::justClose() { gameObject().setActive(false); }

void RatePage::Close() { gameObject().setActive(false); }

namespace {
// Runs during static initialisation, for its side effects; the bool only gives the lambda
// something to initialise.
const bool kRegistered = [] {
    engine::PropertyRegistry::global()
        .add<RatePage>("RatePage", "Behaviour")
        .field("PopUp", &RatePage::PopUp)
        .field("FillStars", &RatePage::FillStars)
        .field("RateBtn", &RatePage::RateBtn)
        .field("ThankYouBtn", &RatePage::ThankYouBtn)
        .field("Desc", &RatePage::Desc)
        .field("myText", &RatePage::myText)
        .field("deveAnswer", &RatePage::deveAnswer)
        .field("tempStarCount", &RatePage::tempStarCount)
        .field("feedBAckObj", &RatePage::feedBAckObj)
        .field("closeButton", &RatePage::closeButton)
        .staticField("instance", RatePage::instance);
    // The event is a plain static rather than an engine::Static, so its reset has to be registered
    // by hand.
    engine::Statics::add([] { RatePage::RateSuccessCallBack.clear(); });
    return true;
}();
}  // namespace

#pragma once
// The rate-us dialog: the player picks stars; four or more lead to the store
// page, fewer to a thank-you and a feedback area. Either way out marks the game
// rated ("IsRated") and tells the success listeners.

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/handle.h"
#include "engine/core/statics.h"
#include "engine/ui/text.h"

/// A success listener: no arguments, no result.
using RateSuccessCheck = std::function<void()>;

/// Listeners told that the player rated. Subscribing and unsubscribing are safe
/// from any thread; raising happens on the main thread and calls the listeners
/// subscribed when it began, in the order they subscribed. A listener may
/// subscribe or unsubscribe others (or itself) while it runs.
class RateSuccessEvent {
public:
    using Subscription = std::uint64_t;

    RateSuccessEvent() = default;
    RateSuccessEvent(const RateSuccessEvent&) = delete;
    RateSuccessEvent& operator=(const RateSuccessEvent&) = delete;

    /// Adds a listener; the answer names it for unsubscribe. An empty function
    /// is not added and answers 0.
    Subscription subscribe(RateSuccessCheck listener);
    /// Removes a listener; false when it is not (or no longer) subscribed.
    bool unsubscribe(Subscription subscription);
    bool hasListeners() const;
    std::size_t listenerCount() const;
    /// Main thread only. Calls every listener, without holding the lock.
    void raise();
    /// Drops every listener (RatePage's event: also Statics::resetAll).
    void clear();

private:
    mutable std::mutex m_mutex;
    std::vector<std::pair<Subscription, std::shared_ptr<const RateSuccessCheck>>> m_listeners;
    Subscription m_next = 1;
};

class RatePage : public engine::Behaviour {
public:
    static inline engine::Static<engine::Ref<RatePage>> instance{};
    /// Thread-safe; emptied by Statics::resetAll like every static of the game.
    static inline RateSuccessEvent RateSuccessCallBack;

    engine::Ref<engine::GameObject> PopUp;
    /// The lit-star images, first star first.
    std::vector<engine::Ref<engine::GameObject>> FillStars;
    engine::Ref<engine::GameObject> RateBtn;
    engine::Ref<engine::GameObject> ThankYouBtn;
    engine::Ref<engine::Text> Desc;
    /// Where the player types feedback; nothing reads it.
    engine::Ref<engine::Text> myText;
    /// Shows the developer's reply.
    engine::Ref<engine::Text> deveAnswer;
    int tempStarCount = 0;
    engine::Ref<engine::GameObject> feedBAckObj;
    engine::Ref<engine::GameObject> closeButton;

    /// Publishes the page and hides it until Open.
    void Awake() override;

    /// Shows the dialog with no star lit and no action button, and slides the
    /// popup down into place from a local height of 1000 over 0.4 s of game time.
    void Open();
    /// Lights stars 1 to n (stars after n stay as they were), sends the event
    /// "<n>Stars"; 4 or more shows the rate button and a toast, fewer the
    /// thank-you button, the feedback area and the close button.
    void StarClick(int StarCount);
    /// Marks the game rated, tells the listeners and closes.
    void ThankYouClick();
    /// Marks the game rated, opens the game's store page, tells the listeners and closes.
    void RateClick();
    /// Hides the page; records nothing.
    void justClose();
    /// Hides the page; records nothing.
    void Close();

    std::span<const engine::Operation> operations() const override;
};

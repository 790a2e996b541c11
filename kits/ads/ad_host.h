#pragma once
// The host object of network A's ad objects: their events arrive through it,
// on the main thread, in unscaled time (an ad loads while the game is paused).
// Events die with the host.

#include <functional>
#include <span>
#include <vector>

#include "engine/core/behaviour.h"

namespace kits::ads {

class AdHost : public engine::Behaviour {
public:
    /// The host behaviour on `object`, added when it has none.
    static AdHost& on(engine::GameObject& object);
    /// Runs `event` `delay` unscaled seconds from now (0: in the next timer
    /// phase), in order of due time, then of posting.
    void post(double delay, std::function<void()> event);
    std::size_t pending() const { return m_pending.size(); }

    std::span<const engine::Operation> operations() const override;

private:
    void deliver();
    struct Pending {
        double due;
        long long order;
        std::function<void()> event;
    };
    std::vector<Pending> m_pending;
    long long m_order = 0;
};

}  // namespace kits::ads

#pragma once
// One node of the streets' waypoint graph: a point in a lane (its object's
// position) and the nodes a car may drive to from here. Content lays the graph
// out; cars only read it.

#include <cstdint>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/handle.h"

namespace kits::traffic {

class Waypoint : public engine::Behaviour {
public:
    /// Where a car may go next; one is picked per car and visit.
    std::vector<engine::Ref<Waypoint>> next;

    /// The next node for a car that has passed `visits` nodes, with its own
    /// `seed`: a stable pick, so the same car takes the same turns every run.
    /// Nullptr when `next` holds no live node.
    Waypoint* pick(std::uint32_t seed, std::uint32_t visits) const;

    ~Waypoint() override;
};

}  // namespace kits::traffic

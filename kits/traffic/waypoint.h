#pragma once
// One node of the streets' waypoint graph: a point in a lane (its object's
// position) and the nodes a car may drive to from here. Content lays the graph
// out; cars only read it.
//
// A node where a lane meets a crossing may carry the crossing's traffic light:
// `signalAxis` 0 or 1 names which of the crossing's two roads it belongs to.
// The light cycles on game time: axis 0 has green for `greenSeconds`, then both
// are red for `clearSeconds` (the crossing empties), then axis 1 has green and
// both are red again; `signalOffset` shifts the cycle, so crossings differ.

#include <cstdint>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/handle.h"

namespace kits::traffic {

class Waypoint : public engine::Behaviour {
public:
    /// Where a car may go next; one is picked per car and visit.
    std::vector<engine::Ref<Waypoint>> next;
    /// -1: no light here.
    int signalAxis = -1;
    float signalOffset = 0;
    float greenSeconds = 8;
    float clearSeconds = 5;

    /// Whether a car may drive past this node at game time `time`.
    bool open(double time) const;

    /// The next node for a car that has passed `visits` nodes, with its own
    /// `seed`: a stable pick, so the same car takes the same turns every run.
    /// Nullptr when `next` holds no live node.
    Waypoint* pick(std::uint32_t seed, std::uint32_t visits) const;

    ~Waypoint() override;
};

}  // namespace kits::traffic

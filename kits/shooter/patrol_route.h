#pragma once
// A short walk laid out where a soldier may be placed: content puts one on a
// spawn point, and a soldier placed there (by the mission, which only moves
// it) walks these points in turn until it notices the hero (EnemyAI).
//
// The points are in the route object's own space, so a spawn point's position
// and facing carry them: (0, 0, 4) is four metres ahead of where it faces.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace kits::shooter {

class PatrolRoute : public engine::Component {
public:
    /// The walk, in the object's space; the first point is usually its origin.
    std::vector<engine::Vector3> points;

    /// The points where they are now in the world.
    std::vector<engine::Vector3> worldPoints() const;

    /// The live route whose object stands nearest `position` on the ground,
    /// within `within` metres; nullptr when none does. Ties go to the route
    /// that went live first.
    static const PatrolRoute* at(engine::Vector3 position, float within = 0.5f);

    std::string typeName() const override { return "PatrolRoute"; }

protected:
    void onEnabled() override;
    void onDisabled() override;
};

/// Adds PatrolRoute to the property registry.
void registerPatrolRoute();

}  // namespace kits::shooter

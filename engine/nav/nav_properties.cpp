// The navigation agent's fields in the property registry, so scenes, templates
// and the scenario driver reach them by name.

#include "engine/nav/nav_properties.h"

#include "engine/core/property_registry.h"
#include "engine/nav/nav_mesh_agent.h"

namespace engine::detail {

void registerNavigationClasses(PropertyRegistry& r) {
    r.add<NavMeshAgent>("NavMeshAgent", "Enableable")
        .checkedFloat("speed", &NavMeshAgent::speed, &NavMeshAgent::setSpeed, [](float v) { return v >= 0; },
                      "must be 0 or more")
        .property("stoppingDistance", &NavMeshAgent::stoppingDistance, &NavMeshAgent::setStoppingDistance)
        .property("isStopped", &NavMeshAgent::isStopped, &NavMeshAgent::setIsStopped)
        .property("updateRotation", &NavMeshAgent::updateRotation, &NavMeshAgent::setUpdateRotation);
}

}  // namespace engine::detail

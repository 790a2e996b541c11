#pragma once
// The traffic kit's part on every car's root object: what the game's hazards
// read and write on a car. Driving fills this in later; for now it only holds
// the car's whirl flag and the renderer of its body.

#include "engine/core/behaviour.h"
#include "engine/core/handle.h"
#include "engine/render/mesh_renderer.h"

namespace kits::traffic {

class CarController : public engine::Behaviour {
public:
    /// False until a whirl motion starts on this car; the whirl sets it so
    /// that the car is caught only once.
    bool isRotateScriptAttached = false;
    /// The mesh renderer of the car's body, the one that takes a hazard's material.
    engine::Ref<engine::MeshRenderer> carbody;

    ~CarController() override;
};

}  // namespace kits::traffic

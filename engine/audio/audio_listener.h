#pragma once
// The ears of the world: put one on the camera. 3D sources are heard from the
// most recently enabled live listener; with none, from the world's origin
// facing +z.

#include <string>

#include "engine/core/enableable.h"

namespace engine {

class AudioListener : public Enableable {
public:
    std::string typeName() const override { return "AudioListener"; }

protected:
    void onEnabled() override;
    void onDisabled() override;
};

}  // namespace engine

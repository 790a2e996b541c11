#pragma once
// A direction arrow whose texture scrolls along its horizontal axis with game time.

#include "engine/core/behaviour.h"
#include "engine/render/renderer.h"

class ArrowForTurnings : public engine::Behaviour {
public:
    /// Texture-offset units per second.
    float scrollSpeed = 0.6f;

    void Start() override;
    /// Sets the renderer's own material's "_MainTex" offset to (time × scrollSpeed, 1).
    void Update() override;

private:
    static const bool s_registered;
    engine::Ref<engine::Renderer> rend;
};

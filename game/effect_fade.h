#pragma once
// How an effect comes and goes, so a hazard's look never pops: its children
// grow from nothing over `growTime` after it starts, and `fadeAfter` seconds
// after it started it fades over `fadeTime`: every particle emitter below it
// stops emitting (its live particles finish), every mesh renderer below it
// fades its own colour to clear, every light below it dims to dark. With
// `destroyAtEnd` the object is destroyed when the fade is over; otherwise the
// effect's own end (SelfDestroy, SelfDisable) removes it. All on game time.

#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace engine {
class Renderer;
class Light;
class Transform;
}  // namespace engine

class EffectFade : public engine::Behaviour {
public:
    /// Seconds the children take to grow to their own scale; 0 shows them at once.
    float growTime = 0;
    /// Seconds after the start when the fade begins; below 0, never.
    float fadeAfter = -1;
    float fadeTime = 1;
    bool destroyAtEnd = false;

    void Start() override;
    void Update() override;

    /// 1 until the fade begins, then down to 0 at its end.
    float remaining() const { return m_remaining; }

private:
    void beginFade();
    void grow(float fraction);

    float m_age = 0;
    float m_remaining = 1;
    bool m_grown = false;
    bool m_fading = false;
    struct Grown {
        engine::Ref<engine::Transform> transform;
        engine::Vector3 scale;
    };
    std::vector<Grown> m_children;
    struct Faded {
        engine::Ref<engine::Renderer> renderer;
        float alpha = 1;
    };
    std::vector<Faded> m_renderers;
    struct Dimmed {
        engine::Ref<engine::Light> light;
        float intensity = 1;
    };
    std::vector<Dimmed> m_lights;
};

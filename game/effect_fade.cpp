/*
 * Runs an effect's age through two independent stages, growth and fade. Start records the
 * children's scales and shrinks them; Update adds up the age and drives grow until it finishes.
 * When the fade is due, beginFade gathers its targets once, with their starting values, and each
 * later frame scales those values by m_remaining, so the fade does not compound from frame to
 * frame.
 */
#include "game/effect_fade.h"

#include <algorithm>
#include <functional>

#include "engine/core/game_object.h"
#include "engine/core/property_registry.h"
#include "engine/core/time.h"
#include "engine/render/light.h"
#include "engine/render/particle_emitter.h"
#include "engine/render/renderer.h"
#include "game/flicker_light.h"

namespace {

void walk(engine::GameObject& o, const std::function<void(engine::GameObject&)>& visit) {
    visit(o);
    for (engine::Transform* child : o.transform().children()) walk(child->gameObject(), visit);
}

}  // namespace

void EffectFade::Start() {
    if (growTime > 0) {
        for (engine::Transform* child : transform().children()) {
            // The scale must be recorded before grow(0) shrinks the child, or its full size would
            // be lost.
            m_children.push_back({child, child->localScale()});
        }
        grow(0);
    } else {
        m_grown = true;
    }
}

void EffectFade::grow(float fraction) {
    // Ease out: quick at first, settling into place.
    float f = 1 - (1 - fraction) * (1 - fraction);
    // Halfway through, f is 1 - 0.5 * 0.5 = 0.75, so the children are already at three quarters of
    // their size. At fraction 1 they get exactly the recorded scale, and the floor of 0.001 keeps
    // the factor above zero.
    for (const Grown& g : m_children)
        if (engine::Transform* t = g.transform.get()) t->setLocalScale(g.scale * std::max(f, 0.001f));
}

void EffectFade::Update() {
    m_age += engine::Time::deltaTime();
    if (!m_grown) {
        float fraction = std::min(1.0f, m_age / growTime);
        grow(fraction);
        if (fraction >= 1) {
            m_grown = true;
            m_children.clear();
        }
    }
    if (fadeAfter < 0) return;
    if (!m_fading && m_age >= fadeAfter) beginFade();
    if (!m_fading) return;
    // With fadeAfter 5 and fadeTime 2, an age of 6 leaves 1 - 1 / 2 = 0.5. A fadeTime of 0 ends
    // the fade on its first frame.
    m_remaining = fadeTime > 0 ? std::clamp(1 - (m_age - fadeAfter) / fadeTime, 0.0f, 1.0f) : 0.0f;
    for (const Faded& f : m_renderers)
        if (engine::Renderer* r = f.renderer.get()) {
            // The colour is read afresh and only its alpha replaced, so a tint changed during the
            // fade is kept.
            engine::Color c = r->material().color();
            c.a = f.alpha * m_remaining;
            r->material().setColor(c);
        }
    for (const Dimmed& d : m_lights)
        if (engine::Light* l = d.light.get()) {
            // FlickerLight sets the intensity in its own Update, so a value written here would
            // compete with it; the fade goes in through its factor instead.
            if (auto* flicker = l->gameObject().getComponent<FlickerLight>())
                flicker->fade = m_remaining;
            else
                l->setIntensity(d.intensity * m_remaining);
        }
    if (m_remaining <= 0 && destroyAtEnd && !gameObject().destroyRequested()) gameObject().destroy();
}

void EffectFade::beginFade() {
    m_fading = true;
    walk(gameObject(), [this](engine::GameObject& o) {
        for (engine::ParticleEmitter* e : o.getComponents<engine::ParticleEmitter>()) e->stop();
        // A renderer without a shared material is taken as fully opaque.
        for (engine::Renderer* r : o.getComponents<engine::Renderer>())
            m_renderers.push_back({r, r->sharedMaterial() ? r->sharedMaterial()->color().a : 1.0f});
        for (engine::Light* l : o.getComponents<engine::Light>()) m_lights.push_back({l, l->intensity()});
    });
}

namespace {
const bool kRegistered = [] {
    engine::PropertyRegistry::global()
        .add<EffectFade>("EffectFade", "Behaviour")
        .field("growTime", &EffectFade::growTime)
        .field("fadeAfter", &EffectFade::fadeAfter)
        .field("fadeTime", &EffectFade::fadeTime)
        .field("destroyAtEnd", &EffectFade::destroyAtEnd);
    return true;
}();
}  // namespace

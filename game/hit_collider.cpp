/*
 * Turns a physical hit into an effect at this object's own position, choosing the template by the
 * tag of the object hit; other tags leave no effect.
 */
#include "game/hit_collider.h"

#include "engine/core/log.h"
#include "engine/core/property_registry.h"
#include "engine/physics/collision.h"

void HitCollider::OnCollisionEnter(engine::Collision& collision) {
    engine::GameObject* other = collision.gameObject;
    if (!other) return;
    if (other->compareTag("Car")) spawn(hitParticlesgreen);
    if (other->compareTag("Enemy")) spawn(hitParticleRed);
}

void HitCollider::spawn(const std::shared_ptr<const engine::Template>& effect) {
    if (!effect) {
        // A missing template is reported at the moment of the hit, with this object's path so that
        // it can be found in the scene, and no effect is made.
        engine::Log::error("HitCollider on " + engine::objectPath(gameObject()) + ": no hit effect template");
        return;
    }
    // Where the hitting object is, not the contact point; the template's rotation.
    engine::Vector3 at = transform().position();
    engine::instantiate(*effect).transform().setPosition(at);
}

namespace {
const bool kRegistered = [] {
    engine::PropertyRegistry::global()
        .add<HitCollider>("HitCollider", "Behaviour")
        .field("hitParticlesgreen", &HitCollider::hitParticlesgreen)
        .field("hitParticleRed", &HitCollider::hitParticleRed);
    return true;
}();
}  // namespace

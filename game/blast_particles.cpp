/*
 * Counts trigger contacts and reacts to them: the first sets the crowd walking through the mission
 * manager, and any contact may give the touched object a rigid body.
 */
#include "game/blast_particles.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/property_registry.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/m_game_manager.h"

namespace {
// Reuses an existing body, so repeated contacts, or an object matching both tests below, never add
// a second one.
engine::Rigidbody& bodyOf(engine::GameObject& o) {
    if (auto* body = o.getComponent<engine::Rigidbody>()) return *body;
    return o.addComponent<engine::Rigidbody>();
}
}  // namespace

void BlastParticles::OnTriggerEnter(engine::Collider& other) {
    engine::GameObject& o = other.gameObject();
    i += 1;
    engine::Log::info("coooool " + std::to_string(i));
    if (i == 1) {
        if (M_GameManager* manager = M_GameManager::mee->get())
            manager->walkFast();
        else
            engine::Log::error("BlastParticles: there is no mission manager to send the crowd walking");
    }
    if (o.compareTag("Props")) bodyOf(o).setMass(100);
    if (o.name() == "Box_Collider") bodyOf(o);
}

// The header befriends this struct, which lets it register the private count.
struct BlastParticlesFields {
    static bool add() {
        engine::PropertyRegistry::global().add<BlastParticles>("BlastParticles", "Behaviour").field("i", &BlastParticles::i);
        return true;
    }
};

namespace {
const bool kRegistered = BlastParticlesFields::add();
}  // namespace

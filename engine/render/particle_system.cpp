/*
 * Keeps a list of live emitters and steps them in two passes, moving all particles before emitting
 * new ones under one shared cap. Each emitter stores its own index in the list, so leaving takes
 * constant time and only blanks the entry. The endOfFrame step closes those gaps and rewrites the
 * indexes, which must stay in agreement with the list.
 */
#include "engine/render/particle_system.h"

#include "engine/render/particle_emitter.h"

namespace engine {

namespace {
// Must equal the initial value of ParticleEmitter::m_systemSlot, or join would ignore new
// emitters.
constexpr std::size_t kNotListed = static_cast<std::size_t>(-1);
}

void ParticleSystem::join(ParticleEmitter& emitter) {
    if (emitter.m_systemSlot != kNotListed) return;
    emitter.m_systemSlot = m_emitters.size();
    m_emitters.push_back(&emitter);
}

void ParticleSystem::leave(ParticleEmitter& emitter) {
    if (emitter.m_systemSlot == kNotListed) return;
    // Erasing here would shift later entries, breaking their stored indexes and a loop in
    // progress.
    m_emitters[emitter.m_systemSlot] = nullptr;
    emitter.m_systemSlot = kNotListed;
    ++m_holes;
}

void ParticleSystem::animate(float deltaTime) {
    if (!(deltaTime > 0)) {
        // Paused: nothing ages, but a cycle that just started still fires its opening burst.
        std::size_t left = room();
        for (std::size_t i = 0; i < m_emitters.size(); ++i)
            if (ParticleEmitter* e = m_emitters[i]) e->emitOver(0, left, m_emissionScale);
        return;
    }
    std::size_t live = 0;
    for (std::size_t i = 0; i < m_emitters.size(); ++i)
        if (ParticleEmitter* e = m_emitters[i]) {
            e->advance(deltaTime);
            live += e->m_particles.size();
        }
    // Counted after all emitters advanced, so room freed by one is open to all; earlier emitters
    // take from it first.
    std::size_t left = live < m_worldCap ? m_worldCap - live : 0;
    // Emitters that join while this runs (none should: emission starts no behaviour) are indexed, not iterated.
    for (std::size_t i = 0; i < m_emitters.size(); ++i)
        if (ParticleEmitter* e = m_emitters[i]) e->emitOver(deltaTime, left, m_emissionScale);
}

void ParticleSystem::endOfFrame() {
    if (m_holes == 0) return;
    std::size_t kept = 0;
    for (ParticleEmitter* e : m_emitters)
        if (e) {
            // `kept` never overtakes the read position, so compacting in place is sound and keeps
            // the joining order.
            e->m_systemSlot = kept;
            m_emitters[kept++] = e;
        }
    m_emitters.resize(kept);
    m_holes = 0;
}

std::vector<ParticleEmitter*> ParticleSystem::emitters() const {
    std::vector<ParticleEmitter*> out;
    out.reserve(m_emitters.size() - m_holes);
    for (ParticleEmitter* e : m_emitters)
        if (e) out.push_back(e);
    return out;
}

std::size_t ParticleSystem::liveParticles() const {
    std::size_t n = 0;
    for (ParticleEmitter* e : m_emitters)
        if (e) n += e->m_particles.size();
    return n;
}

std::size_t ParticleSystem::room() const {
    std::size_t live = liveParticles();
    // A cap lowered below the live count gives 0 instead of wrapping round.
    return live < m_worldCap ? m_worldCap - live : 0;
}

}  // namespace engine

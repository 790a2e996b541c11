#pragma once
// The particle subsystem: the world's live emitters, stepped once a frame in
// the animate phase (engine/core/world.h step 10) on game time, so particles
// freeze with a paused game and move the same headless and in a window.
//
// Each frame first ages and moves every live particle and drops the dead, then
// lets the emitters emit in the order they became live, within what the world
// cap leaves. present/ reads emitters() to draw them.

#include <cstddef>
#include <vector>

#include "engine/core/subsystem.h"

namespace engine {

class ParticleEmitter;

class ParticleSystem : public Subsystem {
public:
    static constexpr std::size_t kDefaultWorldCap = 40000;

    void animate(float deltaTime) override;
    void endOfFrame() override;

    /// Live emitters, in the order they became live.
    std::vector<ParticleEmitter*> emitters() const;
    /// Live particles over every live emitter.
    std::size_t liveParticles() const;
    /// How many more particles the world allows now.
    std::size_t room() const;

    std::size_t worldCap() const { return m_worldCap; }
    /// A lower cap takes effect for new particles; live ones are not removed.
    void setWorldCap(std::size_t cap) { m_worldCap = cap; }
    /// Scales every emitter's rate and bursts (1 as authored; the quality levels lower it).
    float emissionScale() const { return m_emissionScale; }
    void setEmissionScale(float scale) { m_emissionScale = scale >= 0 && scale <= 1 ? scale : 1; }

private:
    friend class ParticleEmitter;
    void join(ParticleEmitter& emitter);
    void leave(ParticleEmitter& emitter);

    std::vector<ParticleEmitter*> m_emitters;  // null where one left this frame
    std::size_t m_holes = 0;
    std::size_t m_worldCap = kDefaultWorldCap;
    float m_emissionScale = 1;
};

}  // namespace engine

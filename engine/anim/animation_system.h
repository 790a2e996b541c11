#pragma once
// The animation subsystem: the world's list of live animators, advanced once
// per frame in the animate phase (engine/core/world.h step 10), in component
// creation order. Animators join when they become live and leave when they stop
// being live; one that joins while the list is being walked (from an animation
// event) first advances in the next frame, one that leaves is skipped at once.

#include <cstddef>
#include <vector>

#include "engine/core/subsystem.h"

namespace engine {

class Animator;

class AnimationSystem : public Subsystem {
public:
    void animate(float deltaTime) override;

    /// Live animators, in creation order.
    std::size_t size() const;

private:
    friend class Animator;
    void join(Animator& animator);
    void leave(Animator& animator);

    std::vector<Animator*> m_animators;  // sorted by sequence; null while walking = left
    std::vector<Animator*> m_joined;     // joined while walking
    bool m_walking = false;
    bool m_holes = false;
};

}  // namespace engine

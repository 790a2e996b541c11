#pragma once
// Agents stepping round each other: DetourCrowd's velocity avoidance over the
// navigation mesh. Every frame each live agent stands in the crowd; one that
// walks asks for the velocity of its own path, one that stands asks for none
// and is only in the way. Where a neighbour makes the crowd turn a walker
// aside, the walker takes the crowd's step (kept on the mesh) instead of its
// own; alone, it walks its path exactly. Same agents, same steps: the same moves.
// The page has no crowd (nav_crowd_web.cpp): agents walk their paths as they are.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/math.h"

namespace engine {

class NavMesh;

class NavCrowd {
public:
    struct Member {
        std::uint64_t key = 0;  // the agent's creation sequence
        Vector3 position;
        Vector3 desired;  // the velocity its path asks for; zero when standing
        float radius = 0.4f;
        // Filled by step(): where the crowd moved a walker it turned aside.
        bool steered = false;
        Vector3 steeredPosition;
    };

    NavCrowd();
    ~NavCrowd();
    /// A crowd over `mesh` (none when null or not built); the members start afresh.
    void bind(const NavMesh* mesh);
    bool bound() const;
    /// Members absent from `members` leave the crowd.
    void step(std::vector<Member>& members, float deltaTime);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace engine

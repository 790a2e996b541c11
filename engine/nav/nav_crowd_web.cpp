// The page has no Recast, so no crowd: agents walk their paths as they are.

#include "engine/nav/nav_crowd.h"

namespace engine {

struct NavCrowd::Impl {};

NavCrowd::NavCrowd() = default;
NavCrowd::~NavCrowd() = default;
void NavCrowd::bind(const NavMesh*) {}
bool NavCrowd::bound() const { return false; }
void NavCrowd::step(std::vector<Member>&, float) {}

}  // namespace engine

/*
 * Keeps a Detour crowd in step with the caller's agents, to learn where neighbours push a walker
 * off its path. bind() makes the crowd over one mesh, and step() then reconciles it with the given
 * members, matched by key: absent ones leave, known ones are moved to the caller's position, new
 * ones join. After the crowd update, only walkers that were really turned aside get a steered
 * position back. The caller's positions lead, so the crowd's own result counts for one step only.
 */
#include "engine/nav/nav_crowd.h"

#include <recastnavigation/DetourCommon.h>
#include <recastnavigation/DetourCrowd.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/nav/nav_mesh_impl.h"

namespace engine {

namespace {

constexpr int kMaxAgents = 128;
// The crowd is initialised for agents up to this radius, so params() clamps wider ones to it.
constexpr float kMaxRadius = 1.0f;

struct CrowdFree {
    void operator()(dtCrowd* c) const { dtFreeCrowd(c); }
};

}  // namespace

struct NavCrowd::Impl {
    std::unique_ptr<dtCrowd, CrowdFree> crowd;
    // Not owned: step() reads its query and filter, so the bound mesh must live until the next
    // bind().
    const NavMesh::Impl* mesh = nullptr;
    float height = 1.8f;
    // Member key to the agent's index in the crowd, kept between steps.
    std::map<std::uint64_t, int> slots;

    dtCrowdAgentParams params(const Member& m) const {
        dtCrowdAgentParams p{};
        p.radius = std::min(m.radius, kMaxRadius);
        p.height = height;
        // Agents keep their own speed: the crowd turns them, it does not slow them in.
        p.maxAcceleration = 1000;
        // A desired velocity of (3, 0, 4) gives 5; one that stands gets 0.01, so the limit is
        // never zero.
        p.maxSpeed = std::max(0.01f, std::sqrt(m.desired.x * m.desired.x + m.desired.z * m.desired.z));
        p.collisionQueryRange = p.radius * 12;
        p.pathOptimizationRange = p.radius * 30;
        p.separationWeight = 2;
        p.updateFlags = DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
        p.obstacleAvoidanceType = 3;
        return p;
    }
};

// Defined here because the unique_ptr needs the complete Impl.
NavCrowd::NavCrowd() = default;
NavCrowd::~NavCrowd() = default;

void NavCrowd::bind(const NavMesh* mesh) {
    // Dropping the old crowd first means each early return below leaves the object unbound, and
    // the slots go with it.
    m_impl.reset();
    if (!mesh || !mesh->impl() || !mesh->impl()->mesh) return;
    auto impl = std::make_unique<Impl>();
    impl->crowd.reset(dtAllocCrowd());
    if (!impl->crowd || !impl->crowd->init(kMaxAgents, kMaxRadius, mesh->impl()->mesh.get())) return;
    impl->mesh = mesh->impl();
    impl->height = mesh->settings().agentHeight;
    m_impl = std::move(impl);
}

bool NavCrowd::bound() const { return m_impl != nullptr; }

void NavCrowd::step(std::vector<Member>& members, float deltaTime) {
    for (Member& m : members) m.steered = false;
    // Written as a negation so that a NaN time step is turned away too.
    if (!m_impl || !(deltaTime > 0)) return;
    dtCrowd& crowd = *m_impl->crowd;
    std::map<std::uint64_t, bool> present;
    for (const Member& m : members) present[m.key] = true;
    for (auto it = m_impl->slots.begin(); it != m_impl->slots.end();) {
        if (present.count(it->first)) {
            ++it;
            continue;
        }
        crowd.removeAgent(it->second);
        it = m_impl->slots.erase(it);
    }
    std::vector<int> index(members.size(), -1);
    for (std::size_t i = 0; i < members.size(); ++i) {
        const Member& m = members[i];
        float pos[3] = {m.position.x, m.position.y, m.position.z};
        dtCrowdAgentParams params = m_impl->params(m);
        auto slot = m_impl->slots.find(m.key);
        if (slot != m_impl->slots.end()) {
            dtCrowdAgent* agent = crowd.getEditableAgent(slot->second);
            // A long way from where the crowd left it (a warp): it joins afresh.
            if (agent && agent->state == DT_CROWDAGENT_STATE_WALKING && dtVdist2D(agent->npos, pos) < 1.0f) {
                // Slides the corridor along the mesh to the caller's position; npos is then copied
                // from it so that the two agree.
                agent->corridor.movePosition(pos, m_impl->mesh->query.get(), &m_impl->mesh->filter);
                dtVcopy(agent->npos, agent->corridor.getPos());
                crowd.updateAgentParameters(slot->second, &params);
            } else {
                crowd.removeAgent(slot->second);
                m_impl->slots.erase(slot);
                slot = m_impl->slots.end();
            }
        }
        if (slot == m_impl->slots.end()) {
            int added = crowd.addAgent(pos, &params);
            if (added < 0) continue;  // a full crowd: this one walks its path as it is
            slot = m_impl->slots.emplace(m.key, added).first;
        }
        index[i] = slot->second;
        float velocity[3] = {m.desired.x, 0, m.desired.z};
        crowd.requestMoveVelocity(slot->second, velocity);
    }
    crowd.update(deltaTime, nullptr);
    for (std::size_t i = 0; i < members.size(); ++i) {
        Member& m = members[i];
        const dtCrowdAgent* agent = index[i] >= 0 ? crowd.getAgent(index[i]) : nullptr;
        // With no neighbours nothing can have turned it, and an agent that found no mesh is not in
        // the walking state.
        if (!agent || !agent->active || agent->state != DT_CROWDAGENT_STATE_WALKING || agent->nneis == 0) continue;
        float speed = std::sqrt(m.desired.x * m.desired.x + m.desired.z * m.desired.z);
        if (speed <= 0) continue;
        // A deviation under 2% of the speed is ignored: at speed 3, anything below 0.06.
        float dx = agent->vel[0] - m.desired.x, dz = agent->vel[2] - m.desired.z;
        // The crowd kept it on its own course: the path's exact step serves.
        if (std::sqrt(dx * dx + dz * dz) < 0.02f * speed) continue;
        m.steered = true;
        // Only x and z come from the crowd; the height stays the caller's.
        m.steeredPosition = {agent->npos[0], m.position.y, agent->npos[2]};
    }
}

}  // namespace engine

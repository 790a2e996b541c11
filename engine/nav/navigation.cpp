/*
 * Keeps a navigation mesh in step with the static colliders and moves the agents over it.
 * startBake() gathers input on the calling thread, builds on a worker where the mesh allows it and
 * hands over through adopt(); ensureMesh() builds in place when no pending bake serves a path.
 * Both routes record the collider version and a fingerprint of the input, which ready() and
 * stillFits() compare with the present. Only the Bake has a mutex, so the other members belong to
 * one thread.
 */
#include "engine/nav/navigation.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <mutex>

#include "engine/core/game_object.h"
#include "engine/core/main_thread_queue.h"
#include "engine/core/world.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/physics_world.h"

namespace engine {

namespace {

// Walks from the collider's own object up to the root, so a collider on a child counts as part of
// the agent above it.
bool carriesAgent(const Collider& collider) {
    for (Transform* t = &collider.transform(); t; t = t->parent())
        if (t->gameObject().getComponent<NavMeshAgent>()) return true;
    return false;
}

bool notAnObstacle(const Collider& collider) {
    return dynamic_cast<const CharacterController*>(&collider) != nullptr || carriesAgent(collider);
}

}  // namespace

// One build on the worker: the obstacles go in, the mesh comes out.
struct Navigation::Bake {
    std::uint64_t version = 0;
    NavMesh::Input input;
    std::mutex mutex;
    std::condition_variable doneSignal;
    bool done = false;
    bool adopted = false;
    NavMesh mesh;
};

// Queued handovers hold only a weak reference to m_self, so they find nothing once this object is
// destroyed.
Navigation::Navigation(World& world) : m_world(world), m_self(std::make_shared<Navigation*>(this)) {}

Navigation::~Navigation() {
    // Destroying a std::thread that is still joinable ends the program, so a build under way is
    // waited out.
    if (m_worker.joinable()) m_worker.join();
}

NavMesh::Input Navigation::gather(float floorY, std::vector<Vector3> cover) {
    NavMesh::Settings settings;
    settings.floorY = floorY;
    for (const auto& ref : m_agents)
        if (NavMeshAgent* agent = ref.get()) cover.push_back(agent->transform().position());
    return NavMesh::gather(m_world.subsystem<PhysicsWorld>(), settings, cover, notAnObstacle);
}

void Navigation::prepare(float floorY) {
    m_watching = true;
    m_watchFloor = floorY;
    if (!ready()) startBake(floorY);
}

bool Navigation::ready() const {
    return m_mesh.built() && m_world.subsystem<PhysicsWorld>().staticVersion() == m_staticVersion;
}

void Navigation::startBake(float floorY) {
    if (m_bake && !m_bake->adopted) return;  // one at a time; animate() starts the next
    auto bake = std::make_shared<Bake>();
    bake->input = gather(floorY, {});
    // Read after gather(), which may advance the version; an older number would make the finished
    // mesh look stale.
    bake->version = m_world.subsystem<PhysicsWorld>().staticVersion();
    m_bake = bake;
    if (!NavMesh::kBuildsOffThread) {
        bake->mesh.build(bake->input);
        bake->done = true;
        adopt(bake, false);
        return;
    }
    // The earlier bake has been adopted, so its thread has at most the handover left; it must be
    // joined before m_worker can take a new one.
    if (m_worker.joinable()) m_worker.join();
    // The worker holds the queue, not the world: a world gone first leaves the
    // handover in a queue nobody drains.
    std::weak_ptr<Navigation*> self = m_self;
    std::shared_ptr<MainThreadQueue> queue = m_world.mainThreadQueue();
    m_worker = std::thread([bake, self, queue] {
        NavMesh mesh;
        // Built into a local without the lock, so adopt(bake, false) never blocks for the length
        // of a build.
        mesh.build(bake->input);
        {
            std::lock_guard lock(bake->mutex);
            bake->mesh = std::move(mesh);
            bake->done = true;
        }
        bake->doneSignal.notify_all();
        queue->post([bake, self] {
            if (auto navigation = self.lock()) (*navigation)->adopt(bake, false);
        });
    });
}

// Can run twice for one bake: a path request waits for it first, and the queued handover then
// finds adopted set and returns.
void Navigation::adopt(const std::shared_ptr<Bake>& bake, bool wait) {
    std::unique_lock lock(bake->mutex);
    if (wait) bake->doneSignal.wait(lock, [&] { return bake->done; });
    if (!bake->done || bake->adopted) return;
    bake->adopted = true;
    // A mesh already made for the colliders as they are (at a path request) stays.
    if (m_mesh.built() && m_staticVersion == m_world.subsystem<PhysicsWorld>().staticVersion()) return;
    m_mesh = std::move(bake->mesh);
    // This is the version the input was gathered at: if colliders changed meanwhile, ready() stays
    // false and animate() looks again.
    m_staticVersion = bake->version;
    m_fingerprint = NavMesh::fingerprint(bake->input);
    ++m_builds;
    meshChanged();
}

void Navigation::meshChanged() { m_crowd.bind(&m_mesh); }

// Colliders that came or went without changing the obstacles (an enemy's own
// capsule, a trigger's neighbour): the mesh stands, no build.
bool Navigation::stillFits() {
    if (!m_mesh.built()) return false;
    NavMesh::Input input = gather(m_mesh.settings().floorY, {});
    if (NavMesh::fingerprint(input) != m_fingerprint) return false;
    // Taking over the new version makes ready() true again, so the gathering is not repeated every
    // frame.
    m_staticVersion = m_world.subsystem<PhysicsWorld>().staticVersion();
    return true;
}

void Navigation::ensureMesh(Vector3 from, Vector3 to) {
    if (m_mesh.built() && m_world.subsystem<PhysicsWorld>().staticVersion() != m_staticVersion) stillFits();
    std::uint64_t version = m_world.subsystem<PhysicsWorld>().staticVersion();
    // Asked again after adopting a bake, since that mesh may suit the colliders yet not contain
    // both ends. A mesh at floor 0 serves a start at 0.4, not one at 0.6.
    auto stale = [&] {
        return !m_mesh.built() || version != m_staticVersion || std::fabs(from.y - m_mesh.settings().floorY) > 0.5f ||
               !m_mesh.contains(from) || !m_mesh.contains(to);
    };
    if (!stale()) return;
    // The build under way serves if it is for these colliders and this floor.
    if (m_bake && !m_bake->adopted && m_bake->version == version &&
        std::fabs(from.y - m_bake->input.settings.floorY) <= 0.5f) {
        adopt(m_bake, true);
        if (!stale()) return;
    }
    NavMesh::Input input = gather(from.y, {from, to});
    m_fingerprint = NavMesh::fingerprint(input);
    m_mesh.build(input);
    m_staticVersion = m_world.subsystem<PhysicsWorld>().staticVersion();  // gathering brings it up to date
    ++m_builds;
    meshChanged();
}

std::vector<Vector3> Navigation::findPath(Vector3 from, Vector3 to) {
    ensureMesh(from, to);
    return m_mesh.findPath(from, to);
}

void Navigation::animate(float deltaTime) {
    // stillFits() comes last because it gathers the obstacles anew; a pending bake or a current
    // mesh spares that cost.
    if (m_watching && !ready() && !(m_bake && !m_bake->adopted) && !stillFits()) startBake(m_watchFloor);
    if (m_compact) {
        std::erase_if(m_agents, [](const Ref<NavMeshAgent>& ref) { return !ref || !ref->isLive(); });
        m_compact = false;
    }
    if (!m_crowd.bound()) {
        // An index stays usable if advance() leads to an agent joining and the vector
        // reallocating; an iterator would not.
        for (std::size_t i = 0; i < m_agents.size(); ++i) {
            NavMeshAgent* agent = m_agents[i].get();
            if (agent && agent->isLive()) agent->advance(deltaTime);
        }
        return;
    }
    m_members.clear();
    // Index i means the same agent here and in m_members, so an agent skipped below must be left
    // out of both.
    std::vector<NavMeshAgent*> live;
    for (const auto& ref : m_agents) {
        NavMeshAgent* agent = ref.get();
        if (!agent || !agent->isLive()) continue;
        NavCrowd::Member m;
        m.key = agent->sequence();
        m.position = agent->transform().position();
        m.desired = agent->desiredVelocity(deltaTime);
        m.radius = m_mesh.settings().agentRadius;
        m_members.push_back(m);
        live.push_back(agent);
    }
    m_crowd.step(m_members, deltaTime);
    for (std::size_t i = 0; i < live.size(); ++i) {
        // A path asked for this frame may have replaced the mesh and the crowd; still alive?
        if (!live[i]->isLive()) continue;
        if (m_members[i].steered) {
            live[i]->steer(m_members[i].steeredPosition, deltaTime);
        } else {
            live[i]->advance(deltaTime);
        }
    }
}

void Navigation::agentJoined(NavMeshAgent& agent) {
    // Dead references go first because the search below reads sequence() through each one left.
    // The joining agent is kept even if not yet live, so joining twice does not insert it twice.
    std::erase_if(m_agents, [&](const Ref<NavMeshAgent>& r) { return !r || (!r->isLive() && r.get() != &agent); });
    Ref<NavMeshAgent> ref(agent);
    if (std::find(m_agents.begin(), m_agents.end(), ref) != m_agents.end()) return;
    auto at = std::upper_bound(m_agents.begin(), m_agents.end(), agent.sequence(),
                               [](std::uint64_t s, const Ref<NavMeshAgent>& r) { return s < r->sequence(); });
    m_agents.insert(at, ref);
}

// Only marks the list: erasing here could shift it under the loops in animate() when an agent
// leaves while they run.
void Navigation::agentLeft(NavMeshAgent&) { m_compact = true; }

}  // namespace engine

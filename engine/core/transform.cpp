/*
 * Stores local position, rotation and scale and derives world values by walking the parent chain;
 * only the matrix is cached. Setters store a local value and call changed(), which gives new
 * versions to the whole subtree and puts its watches on their MovedTransforms lists. Whoever reads
 * such a list clears it afterwards, so that the next change lists the watches again. The version
 * counters are shared by the transforms of all worlds.
 */
#include "engine/core/transform.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"

namespace engine {

// ---- Transform ---------------------------------------------------------------

namespace {
// One counter for every transform: a version never repeats, so a stale
// comparison can never match by accident after a re-parent.
std::uint64_t g_nextVersion = 1;
std::uint64_t g_parentChanges = 0;
}  // namespace

std::uint64_t Transform::latestVersion() { return g_nextVersion; }

std::uint64_t Transform::parentChanges() { return g_parentChanges; }

// Each stop() unlinks the head of the chain, so the loop ends, and the stopped watches report
// nullptr from watched() instead of a dangling pointer.
Transform::~Transform() {
    while (m_watches) m_watches->stop();
}

// The transform takes its number before its children, and each descendant gets its own. With the
// counter at 5, a parent and its two leaf children get 6, 7 and 8.
void Transform::changed() {
    m_version = ++g_nextVersion;
    if (m_watches) listWatches();
    for (Transform* child : m_children) child->changed();
}

void Transform::listWatches() {
    for (TransformWatch* watch = m_watches; watch; watch = watch->m_next)
        if (watch->m_listedAt < 0) watch->m_list->list(*watch);
}

// ---- TransformWatch and MovedTransforms ----------------------------------------

void TransformWatch::watch(Transform& transform, MovedTransforms& list) {
    if (m_transform == &transform && m_list == &list) return;
    stop();
    m_transform = &transform;
    m_list = &list;
    m_next = transform.m_watches;
    transform.m_watches = this;
}

void TransformWatch::stop() {
    if (!m_transform) return;
    for (TransformWatch** at = &m_transform->m_watches; *at; at = &(*at)->m_next)
        if (*at == this) {
            *at = m_next;
            break;
        }
    // This has to happen before m_list is cleared below, or the list would keep a pointer to a
    // watch that may be about to die.
    if (m_listedAt >= 0) m_list->unlist(*this);
    m_transform = nullptr;
    m_list = nullptr;
    m_next = nullptr;
}

MovedTransforms::~MovedTransforms() { clear(); }

void MovedTransforms::list(TransformWatch& watch) {
    watch.m_listedAt = static_cast<std::ptrdiff_t>(m_listed.size());
    m_listed.push_back(&watch);
    ++m_count;
}

// The slot is nulled, not erased, because other watches hold their own index into m_listed and
// erasing would shift them.
void MovedTransforms::unlist(TransformWatch& watch) {
    m_listed[static_cast<std::size_t>(watch.m_listedAt)] = nullptr;
    watch.m_listedAt = -1;
    --m_count;
}

// Watches still listed get their index reset; otherwise listWatches() would go on skipping them.
void MovedTransforms::clear() {
    for (TransformWatch* watch : m_listed)
        if (watch) watch->m_listedAt = -1;
    m_listed.clear();
    m_count = 0;
}

// Comparing this transform's own version is enough, since a change of an ancestor bumps it too
// through changed().
const Matrix4x4& Transform::localToWorldMatrix() const {
    if (m_cachedVersion != m_version) {
        Matrix4x4 local = Matrix4x4::trs(m_localPosition, m_localRotation, m_localScale);
        m_localToWorld = m_parent ? m_parent->localToWorldMatrix() * local : local;
        m_cachedVersion = m_version;
    }
    return m_localToWorld;
}

Vector3 Transform::lossyScale() const {
    Vector3 s = m_localScale;
    for (Transform* p = m_parent; p; p = p->m_parent)
        s = {s.x * p->m_localScale.x, s.y * p->m_localScale.y, s.z * p->m_localScale.z};
    return s;
}

Vector3 Transform::transformPoint(Vector3 local) const {
    Vector3 scaled{local.x * m_localScale.x, local.y * m_localScale.y, local.z * m_localScale.z};
    Vector3 p = m_localRotation * scaled + m_localPosition;
    return m_parent ? m_parent->transformPoint(p) : p;
}

// Undoes transformPoint() from the root down: translation, rotation, then scale. Without a parent
// or rotation, at x 1 with scale 2, world x 7 gives (7 - 1) / 2 = 3. An axis of scale 0 cannot be
// inverted and gives 0.
Vector3 Transform::inverseTransformPoint(Vector3 world) const {
    Vector3 inParent = m_parent ? m_parent->inverseTransformPoint(world) : world;
    Vector3 unrotated = m_localRotation.inverse() * (inParent - m_localPosition);
    auto safeDiv = [](float v, float s) { return s != 0 ? v / s : 0.0f; };
    return {safeDiv(unrotated.x, m_localScale.x), safeDiv(unrotated.y, m_localScale.y),
            safeDiv(unrotated.z, m_localScale.z)};
}

Vector3 Transform::position() const { return m_parent ? m_parent->transformPoint(m_localPosition) : m_localPosition; }

void Transform::setPosition(Vector3 world) {
    m_localPosition = m_parent ? m_parent->inverseTransformPoint(world) : world;
    changed();
}

Quaternion Transform::rotation() const { return m_parent ? m_parent->rotation() * m_localRotation : m_localRotation; }

void Transform::setRotation(Quaternion world) {
    m_localRotation = m_parent ? m_parent->rotation().inverse() * world : world;
    changed();
}

void Transform::rotate(Vector3 eulerDegrees, Space space) {
    Quaternion delta = Quaternion::euler(eulerDegrees);
    if (space == Space::Self)
        setLocalRotation(m_localRotation * delta);
    else
        setRotation(delta * rotation());
}

void Transform::setParent(Transform* parent, bool worldPositionStays) {
    // A parent from this transform's own subtree is refused, as the resulting cycle would make the
    // walks up the chain and changed() run without end.
    if (parent == m_parent || parent == this || (parent && parent->isChildOf(*this))) return;
    // The world pose must be read while the old parent is still set. Local scale is left alone, so
    // the world scale can change even when the pose stays.
    Vector3 worldPos = position();
    Quaternion worldRot = rotation();
    if (m_parent) std::erase(m_parent->m_children, this);
    m_parent = parent;
    ++g_parentChanges;
    if (parent) parent->m_children.push_back(this);
    if (worldPositionStays) {
        setPosition(worldPos);
        setRotation(worldRot);
    }
    changed();
    GameObject& object = gameObject();
    if (object.m_world) object.m_world->refreshActive(object, parent ? parent->gameObject().activeInHierarchy() : true);
}

// Each step takes the first child whose name matches the part before the next slash. An empty path
// returns this transform.
Transform* Transform::find(std::string_view path) const {
    const Transform* at = this;
    while (!path.empty()) {
        auto slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : at->m_children)
            if (c->gameObject().name() == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        at = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Transform*>(at);
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->m_parent) t = t->m_parent;
    return *t;
}

bool Transform::isChildOf(const Transform& other) const {
    for (const Transform* t = this; t; t = t->m_parent)
        if (t == &other) return true;
    return false;
}

}  // namespace engine

#pragma once
// Which transforms moved: a subsystem that mirrors transforms elsewhere (physics
// places Bullet's objects where game code moved ours) watches the ones it
// mirrors and, at its next look, walks only those that changed since the last,
// instead of comparing every version it holds.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

class Transform;
class TransformWatch;

/// The watches whose transform changed since the list was last cleared, each
/// once, in the order of their first change. Destroy it only after every watch
/// on it has gone (declare it before the watches' owners).
class MovedTransforms {
public:
    MovedTransforms() = default;
    MovedTransforms(const MovedTransforms&) = delete;
    MovedTransforms& operator=(const MovedTransforms&) = delete;
    ~MovedTransforms();

    bool empty() const { return m_count == 0; }
    /// Listed watches; a watch that stopped watching since it was listed reads nullptr.
    const std::vector<TransformWatch*>& listed() const { return m_listed; }
    /// Forgets every listed change: the next change of each watched transform lists it again.
    void clear();

private:
    friend class TransformWatch;
    friend class Transform;
    void list(TransformWatch& watch);
    void unlist(TransformWatch& watch);
    std::vector<TransformWatch*> m_listed;
    std::size_t m_count = 0;  // listed entries still watching
};

/// One interest in one transform. While it watches, every change of the
/// transform's world placement (its own local values, an ancestor's, a new
/// parent) lists it on its MovedTransforms, once until the list is cleared.
/// Either side may go first: a transform destroyed stops its watches, a watch
/// destroyed leaves its transform and its list.
class TransformWatch {
public:
    TransformWatch() = default;
    TransformWatch(const TransformWatch&) = delete;
    TransformWatch& operator=(const TransformWatch&) = delete;
    ~TransformWatch() { stop(); }

    /// Watches `transform` for `list` (stopping whatever it watched before).
    void watch(Transform& transform, MovedTransforms& list);
    void stop();
    Transform* watched() const { return m_transform; }

private:
    friend class MovedTransforms;
    friend class Transform;
    Transform* m_transform = nullptr;
    MovedTransforms* m_list = nullptr;
    TransformWatch* m_next = nullptr;  // the transform's next watch
    std::ptrdiff_t m_listedAt = -1;    // index in the list's entries, or -1
};

}  // namespace engine

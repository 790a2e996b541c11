#pragma once
// Transforms: position, rotation and scale in a parent chain.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/transform_watch.h"

namespace engine {

/// Position, rotation and scale, local to the parent; world values are derived.
class Transform : public Component {
public:
    Transform() = default;
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;
    ~Transform() override;

    Vector3 localPosition() const { return m_localPosition; }
    void setLocalPosition(Vector3 p) {
        m_localPosition = p;
        changed();
    }
    Quaternion localRotation() const { return m_localRotation; }
    void setLocalRotation(Quaternion q) {
        m_localRotation = q;
        changed();
    }
    Vector3 localScale() const { return m_localScale; }
    void setLocalScale(Vector3 s) {
        m_localScale = s;
        changed();
    }
    Vector3 localEulerAngles() const { return m_localRotation.eulerAngles(); }
    void setLocalEulerAngles(Vector3 e) { setLocalRotation(Quaternion::euler(e)); }
    /// Sets local position and rotation with one change.
    void setLocalPositionAndRotation(Vector3 p, Quaternion q) {
        m_localPosition = p;
        m_localRotation = q;
        changed();
    }
    /// A batch of local changes under one transform (an animator's pose of its
    /// rig) sets each with `setLocalQuietly` and then calls `settle` on each
    /// transform it set: every transform of the batch's subtrees changes once.
    /// Nothing may read world values in between.
    void setLocalQuietly(Vector3 p, Quaternion q) {
        m_localPosition = p;
        m_localRotation = q;
    }
    /// The change of a quiet set, unless an ancestor's settle since `since`
    /// (Transform::latestVersion() before the batch's first settle) has made it.
    void settle(std::uint64_t since) {
        if (m_version <= since) changed();
    }

    /// Changes whenever this transform's world placement may have changed: its
    /// own local values, or any ancestor's, or its parent. Physics compares it
    /// with the value it saw last to find the bodies that game code moved.
    std::uint64_t version() const { return m_version; }
    /// The newest version of any transform: unchanged means no transform changed.
    static std::uint64_t latestVersion();
    /// Counts setParent calls that changed a parent, in any world: unchanged means
    /// every transform still has the parent it had.
    static std::uint64_t parentChanges();
    /// Local to world, cached until the next change of this transform or an ancestor.
    const Matrix4x4& localToWorldMatrix() const;

    Vector3 position() const;
    void setPosition(Vector3 world);
    Quaternion rotation() const;
    void setRotation(Quaternion world);
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    void setEulerAngles(Vector3 e) { setRotation(Quaternion::euler(e)); }
    /// Scale of the whole chain, component-wise.
    Vector3 lossyScale() const;

    /// Local point to world space.
    Vector3 transformPoint(Vector3 local) const;
    /// World point to local space.
    Vector3 inverseTransformPoint(Vector3 world) const;
    Vector3 forward() const { return rotation() * Vector3{0, 0, 1}; }
    Vector3 right() const { return rotation() * Vector3{1, 0, 0}; }
    Vector3 up() const { return rotation() * Vector3{0, 1, 0}; }

    /// Rotates by Euler angles in degrees, in local space (the default) or world space.
    enum class Space { Self, World };
    void rotate(Vector3 eulerDegrees, Space space = Space::Self);
    void translate(Vector3 delta) { setLocalPosition(m_localPosition + delta); }

    Transform* parent() const { return m_parent; }
    /// Re-parents; with `worldPositionStays` the world position and rotation are kept.
    /// Passing nullptr moves the object to the scene root.
    void setParent(Transform* parent, bool worldPositionStays = true);
    int childCount() const { return static_cast<int>(m_children.size()); }
    Transform& child(int index) const { return *m_children.at(index); }
    const std::vector<Transform*>& children() const { return m_children; }
    /// Direct child by name, or a path "A/B/C" below this transform.
    Transform* find(std::string_view path) const;
    Transform& root();
    /// True when `other` is this transform or one of its ancestors.
    bool isChildOf(const Transform& other) const;

    std::string typeName() const override { return "Transform"; }

private:
    friend class GameObject;
    friend class World;
    friend class TransformWatch;
    /// Bumps the version of this transform and its whole subtree, and lists
    /// the watches of each on their MovedTransforms.
    void changed();
    void listWatches();
    Vector3 m_localPosition;
    Quaternion m_localRotation;
    Vector3 m_localScale = Vector3::one();
    Transform* m_parent = nullptr;
    std::vector<Transform*> m_children;
    std::uint64_t m_version = 1;
    TransformWatch* m_watches = nullptr;  // a chain through TransformWatch::m_next
    bool m_childrenDirty = false;  // holds removed children until the end-of-frame sweep
    mutable std::uint64_t m_cachedVersion = 0;
    mutable Matrix4x4 m_localToWorld;
};

}  // namespace engine

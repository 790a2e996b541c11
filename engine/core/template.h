#pragma once
// Templates (prefabs): an immutable packed object tree with one root, shared as
// std::shared_ptr<const Template> and instantiated any number of times.
//
// instantiate(template) builds a new copy at the scene root with the
// template's own position, rotation and scale, inside a World::Batch: every
// field and reference is set before any of the copy's behaviours wakes, and
// Awake/OnEnable run, in creation order, before instantiate returns (or when
// the caller's own Batch closes). References inside the template point into
// the new copy. A template may place other templates.

#include <memory>
#include <string>

#include "engine/core/packed_object.h"

namespace engine {

class Template {
public:
    /// `tree` must hold exactly one top-level object; `name` is the asset name.
    /// An empty tree gets an empty root of the template's name; extra top-level objects are dropped.
    Template(std::string name, PackedTree tree) : m_name(std::move(name)), m_tree(std::move(tree)) {
        if (m_tree.roots.empty()) m_tree.roots.emplace_back().name = m_name;
        m_tree.roots.resize(1);
    }

    const std::string& name() const { return m_name; }
    const PackedTree& tree() const { return m_tree; }
    const PackedObject& root() const { return m_tree.roots.front(); }

private:
    std::string m_name;
    PackedTree m_tree;
};

/// Builds a copy of the template at the scene root and returns its root object.
GameObject& instantiate(const Template& source);
/// The same, under `parent` (keeping the template's local placement).
GameObject& instantiate(const Template& source, Transform& parent);

}  // namespace engine

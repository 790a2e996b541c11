#pragma once
// Renderers: the components that draw an object. Only the enabled switch
// exists so far; MeshRenderer and SkinnedMeshRenderer will derive from
// Renderer and add materials, and present/ will skip disabled ones.

#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/core/game_object.h"

namespace engine {

class Renderer : public Component {
public:
    Renderer() = default;

    /// A disabled renderer is not drawn; everything else about it is kept.
    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }

    std::string typeName() const override { return "Renderer"; }

private:
    bool m_enabled = true;
};

/// Code asked an object for a component that it does not carry.
class MissingComponentException : public std::runtime_error {
public:
    /// `component` is the type's name ("Renderer").
    MissingComponentException(std::string_view component, const GameObject& object);
    const std::string& component() const { return m_component; }
    const std::string& objectName() const { return m_objectName; }

private:
    std::string m_component;
    std::string m_objectName;
};

}  // namespace engine

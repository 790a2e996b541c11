#pragma once
// The error for code that asks an object for a component it does not carry.

#include <stdexcept>
#include <string>
#include <string_view>

namespace engine {

class GameObject;

/// Code asked an object for a component that it does not carry.
class MissingComponentException : public std::runtime_error {
public:
    /// `component` is the type's name ("Renderer"). The message reads
    /// `missing component: "<object>" has no <component>`.
    MissingComponentException(std::string_view component, const GameObject& object);
    const std::string& component() const { return m_component; }
    const std::string& objectName() const { return m_objectName; }

private:
    std::string m_component;
    std::string m_objectName;
};

}  // namespace engine

/*
 * Forwards a component's name and transform to its owning object, derives a short class name from
 * run-time type information, and passes removal requests to the world.
 */
#include "engine/core/component.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

#include "engine/core/game_object.h"
#include "engine/core/world.h"

namespace engine {

// ---- Component ---------------------------------------------------------------

Transform& Component::transform() const { return m_gameObject->transform(); }
const std::string& Component::name() const { return m_gameObject->name(); }

std::string Component::typeName() const {
    const char* mangled = typeid(*this).name();
    int status = 0;
    // __cxa_demangle returns a malloc'ed buffer, so the unique_ptr must release it with free, not
    // delete.
    std::unique_ptr<char, decltype(&std::free)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                          &std::free);
    std::string name = status == 0 && demangled ? demangled.get() : mangled;
    // In "engine::Transform" the last "::" is at 6, so substr(8) leaves "Transform".
    auto colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

void Component::destroy() {
    if (m_destroyRequested || !m_gameObject || m_gameObject->m_world == nullptr) return;
    m_gameObject->m_world->requestDestroy(*this);
}

}  // namespace engine

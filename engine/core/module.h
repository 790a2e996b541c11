#pragma once
// A part of the engine above core (rendering, animation, audio, physics,
// navigation, the interface toolkit): the classes it registers and what it
// sets up in each new world. Core knows the shape of a module, never which
// modules there are: one list above every module (engine/modules.cpp) names
// them, bottom up, and is the only file that includes them all.

#include <span>

namespace engine {

class PropertyRegistry;
class World;

struct Module {
    const char* name;
    /// Adds the module's components to the registry; run once, when the
    /// process's registry is first used.
    void (*registerClasses)(PropertyRegistry& registry);
    /// Sets the module up in a world as it is made; nullptr for modules whose
    /// subsystem is made on first use.
    void (*install)(World& world);
};

/// The engine's modules, bottom up (defined in engine/modules.cpp).
std::span<const Module> engineModules();

}  // namespace engine

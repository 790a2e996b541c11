/*
 * Builds small physics scenes and records what their objects are told about contacts. Each
 * ContactLog appends a line to one global list, and a test runs some steps, then takes the list
 * and compares it with the lines it expects. The list outlives a single test, so the fixture
 * empties it on construction. The builders add a collider and, for balls by default, a body; a box
 * or the ground stays fixed unless the test adds a Rigidbody itself.
 */
#pragma once
// A world on the deterministic clock with a few builders for physics scenes,
// and a behaviour that writes down every contact event it hears.

#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "tests/support/engine_test.h"

namespace physics_testing {

// Being inline, this is one list for the whole program even when several source files include the
// header. Lines stand in the order in which the events were delivered.
inline std::vector<std::string> g_contacts;

/// Notes "<own object> <event> <other object>" for each event it hears.
class ContactLog : public engine::Behaviour {
public:
    void OnTriggerEnter(engine::Collider& other) override { note("trigger-enter", other.name()); }
    void OnTriggerExit(engine::Collider& other) override { note("trigger-exit", other.name()); }
    void OnCollisionEnter(engine::Collision& c) override {
        // Keeps a copy for checks after the step; it holds the latest enter only, and an exit does
        // not change it.
        last = c;
        note("collision-enter", c.collider->name());
    }
    void OnCollisionExit(engine::Collision& c) override { note("collision-exit", c.collider->name()); }
    engine::Collision last;

private:
    void note(const char* what, const std::string& other) { g_contacts.push_back(name() + " " + what + " " + other); }
};

class PhysicsTest : public testing_support::EngineTest {
protected:
    PhysicsTest() { g_contacts.clear(); }
    static constexpr double kStep = 0.02;

    engine::PhysicsWorld& physics() { return world().subsystem<engine::PhysicsWorld>(); }
    // Hands over the lines and leaves the list empty, so each call returns just the events since
    // the previous one.
    std::vector<std::string> takeContacts() { return std::exchange(g_contacts, {}); }

    /// A static box whose top face is at y = 0.
    engine::GameObject& ground(std::string name = "ground", engine::Vector3 size = {40, 1, 40}) {
        auto& o = engine::GameObject::create(std::move(name));
        // The position is the box's centre: with a height of 1 it goes to -0.5, which puts the top
        // at 0.
        o.transform().setPosition({0, -size.y / 2, 0});
        o.addComponent<engine::BoxCollider>().setSize(size);
        return o;
    }
    engine::GameObject& ball(std::string name, engine::Vector3 at, float radius = 0.5f, bool body = true) {
        auto& o = engine::GameObject::create(std::move(name));
        o.transform().setPosition(at);
        o.addComponent<engine::SphereCollider>().setRadius(radius);
        if (body) o.addComponent<engine::Rigidbody>();
        return o;
    }
    engine::GameObject& box(std::string name, engine::Vector3 at, engine::Vector3 size, bool trigger = false) {
        auto& o = engine::GameObject::create(std::move(name));
        o.transform().setPosition(at);
        auto& c = o.addComponent<engine::BoxCollider>();
        c.setSize(size);
        c.setIsTrigger(trigger);
        return o;
    }
};

}  // namespace physics_testing

#pragma once
// A flat test ground and cars built the way the city's car template builds
// them: the body and wheels on the root, the collider on a child tagged "Car".

#include <string>

#include "engine/core/game_object.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"
#include "kits/traffic/car_controller.h"
#include "kits/traffic/car_movement.h"
#include "kits/traffic/traffic_car.h"
#include "kits/traffic/traffic_layers.h"
#include "kits/traffic/waypoint.h"
#include "tests/support/engine_test.h"

namespace traffic_testing {

class TrafficTest : public testing_support::EngineTest {
protected:
    TrafficTest() {
        auto& ground = world().createObject("Ground");
        ground.transform().setPosition({0, -0.5f, 0});
        ground.addComponent<engine::BoxCollider>().setSize({600, 1, 600});
    }

    struct Car {
        engine::GameObject* root = nullptr;
        engine::Rigidbody* body = nullptr;
        kits::traffic::CarMovement* move = nullptr;
        kits::traffic::TrafficCar* ai = nullptr;
    };

    /// A car standing on its wheels at `at`, facing `yaw` degrees from +z; with
    /// traffic AI when `driven`.
    Car car(engine::Vector3 at, float yaw = 0, bool driven = false, const std::string& name = "Car") {
        engine::World::Batch batch(world());
        Car c;
        c.root = &world().createObject(name);
        c.root->setLayer(kits::traffic::kVehicleLayer);
        c.root->transform().setPosition(at + engine::Vector3{0, 0.85f, 0});
        c.root->transform().setRotation(engine::Quaternion::euler({0, yaw, 0}));
        c.body = &c.root->addComponent<engine::Rigidbody>();
        c.body->setMass(1200);
        c.root->addComponent<kits::traffic::CarController>();
        if (driven) c.ai = &c.root->addComponent<kits::traffic::TrafficCar>();
        c.move = &c.root->addComponent<kits::traffic::CarMovement>();
        auto& shell = world().createObject("Body", &c.root->transform());
        shell.setTag("Car");
        shell.setLayer(kits::traffic::kVehicleLayer);
        shell.transform().setLocalPosition({0, 0.15f, 0});
        shell.addComponent<engine::BoxCollider>().setSize({1.8f, 1.0f, 4.2f});
        return c;
    }

    kits::traffic::Waypoint& waypoint(engine::Vector3 at, const std::string& name = "Waypoint") {
        auto& o = world().createObject(name);
        o.transform().setPosition(at);
        return o.addComponent<kits::traffic::Waypoint>();
    }

    /// Steps `seconds` of physics, giving the car the same inputs before each step.
    void hold(Car& c, double seconds, float accel, float footbrake, float handbrake, float steering) {
        const int steps = static_cast<int>(seconds / world().fixedDeltaTime() + 0.5);
        for (int i = 0; i < steps; ++i) {
            c.move->Move(accel, footbrake, handbrake, steering);
            fixedSteps(1);
        }
    }

    static float yawOf(const Car& c) {
        const engine::Vector3 f = c.root->transform().forward();
        return std::atan2(f.x, f.z) * 180.0f / 3.14159265f;
    }
};

}  // namespace traffic_testing

// The city spawner: props all at its start, then cars and pedestrians a few a
// frame, each placed, pointed and wired the way the city needs it.

#include "kits/traffic/city_spawner.h"

#include <nlohmann/json.hpp>

#include "content/packer.h"
#include "kits/traffic/pedestrian_walker.h"
#include "tests/kits/traffic/traffic_fixture.h"

namespace traffic_testing {
namespace {

// Packs a single root object through content::packTree and wraps the tree in a shared template.
// ASSERT macros need a void function, so a packing failure is recorded with EXPECT and the
// function still returns.
std::shared_ptr<const engine::Template> made(const std::string& name, nlohmann::json root) {
    engine::PackedTree tree;
    std::string error;
    EXPECT_TRUE(content::packTree(name + ".json", {{"objects", {root}}}, tree, error)) << error;
    return std::make_shared<const engine::Template>(name, std::move(tree));
}

class CitySpawnerTest : public TrafficTest {
protected:
    // Builds a spawner with work of a known size: 5 cars and 7 pedestrians at 4 a frame, plus 3
    // prop spots. Spawning begins with the first step, which leaves a test time to set callbacks.
    kits::traffic::CitySpawner& spawner() {
        engine::World::Batch batch(world());
        auto& o = world().createObject("Traffic");
        auto& s = o.addComponent<kits::traffic::CitySpawner>();
        // Kinematic: these cars stay where they are made, for the look.
        s.carTemplate = made("car", {{"name", "Car"},
                                     {"components", {{{"class", "Rigidbody"}, {"fields", {{"isKinematic", true}}}}, {{"class", "TrafficCar"}},
                                                     {{"class", "CarMovement"}}}}});
        s.pedestrianTemplates = {made("walker", {{"name", "Walker"}, {"components", {{{"class", "PedestrianWalker"}}}}})};
        s.propTemplates = {made("crate", {{"name", "Crate"}, {"tag", "Props"}})};
        // Five lanes 10 m apart, each leading from A at z 0 to B at z 30, so a car placed on A has
        // to face +z.
        for (int i = 0; i < 5; ++i) {
            auto& a = waypoint({10.0f * i, 0, 0}, "A" + std::to_string(i));
            auto& b = waypoint({10.0f * i, 0, 30}, "B" + std::to_string(i));
            a.next = {&b};
            s.carSpots.emplace_back(&a);
        }
        // The children's positions, in this order, are the corners of a 20 m square starting at
        // (0, 0, 50).
        auto& loop = world().createObject("Loop");
        for (engine::Vector3 p : {engine::Vector3{0, 0, 50}, {20, 0, 50}, {20, 0, 70}, {0, 0, 70}}) {
            auto& point = world().createObject("P", &loop.transform());
            point.transform().setPosition(p);
        }
        s.pedestrianLoops = {&loop.transform()};
        s.pedestrianCount = 7;
        // Spots and kinds pair up by index: two crates, and a third spot whose kind 3 lies outside
        // the list of one template.
        s.propSpots = {{1, 0.3f, -5}, {2, 0.3f, -5}, {3, 0.3f, -5}};
        s.propKinds = {0, 0, 3};  // the last names no template
        s.propYaws = {90};
        s.perFrame = 4;
        return s;
    }
};

TEST_F(CitySpawnerTest, PropsAtOnceThenCarsFirstAFewAFrame) {
    auto& s = spawner();
    int told = 0;
    // Set before the first step, so that no pedestrian is made uncounted.
    s.onPedestrian = [&](engine::GameObject&) { ++told; };
    step();
    // The start made the props; the first frame's Update four cars.
    EXPECT_EQ(s.props().size(), 2u);
    EXPECT_TRUE(log.contains("CitySpawner: prop 2 names no prop template"));
    EXPECT_NEAR(s.props()[0]->transform().eulerAngles().y, 90, 0.01f);
    EXPECT_EQ(s.cars().size(), 4u);
    EXPECT_TRUE(s.pedestrians().empty());
    // Cars and pedestrians share the budget of 4: the fifth car uses one, which leaves three
    // pedestrians.
    step();
    EXPECT_EQ(s.cars().size(), 5u);
    EXPECT_EQ(s.pedestrians().size(), 3u);
    // The third frame makes the last four, 3 + 4 = 7; one more passes before done() is read.
    step();
    step();
    EXPECT_TRUE(s.done());
    EXPECT_EQ(s.pedestrians().size(), 7u);
    EXPECT_EQ(told, 7);
}

TEST_F(CitySpawnerTest, CarsFaceTheirNextNodeAndPedestriansTakeTheirLoop) {
    auto& s = spawner();
    // Twelve spawns at four a frame need three frames; the fourth is slack.
    for (int i = 0; i < 4; ++i) step();
    for (std::size_t i = 0; i < s.cars().size(); ++i) {
        engine::GameObject& car = *s.cars()[i];
        auto* ai = car.getComponent<kits::traffic::TrafficCar>();
        ASSERT_NE(ai, nullptr);
        // Cars come out in the order of carSpots, so the index ties each one to its spot, its
        // target and its seed.
        EXPECT_EQ(ai->target.get(), s.carSpots[i]->next[0].get());
        EXPECT_EQ(ai->seed, static_cast<int>(i));
        // The spots lie at y 0 and the bodies are kinematic, so the height is still the one given
        // at spawning.
        EXPECT_NEAR(car.transform().position().y, s.carRideHeight, 1e-4f);
        EXPECT_GT(car.transform().forward().z, 0.999f) << "facing the node ahead";
    }
    for (const auto& p : s.pedestrians()) {
        auto* walk = p->getComponent<kits::traffic::PedestrianWalker>();
        ASSERT_NE(walk, nullptr);
        EXPECT_EQ(walk->path.size(), 4u);
        const engine::Vector3 at = p->transform().position();
        // Tests the bounds of the square with a 1 mm margin, wherever on the loop the pedestrian
        // was put.
        EXPECT_TRUE(at.x >= -1e-3f && at.x <= 20.001f && at.z >= 49.999f && at.z <= 70.001f) << "on its loop";
    }
}

}  // namespace
}  // namespace traffic_testing

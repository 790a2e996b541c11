// The real main scene's city life once its spawner has made everything: the
// traffic, the crowd and the props in the numbers the city promises, each built
// the way the hazards and the ragdolls expect, the waypoint graph a car can
// drive for ever, and the scene behaviours' content limits.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "content/content_files.h"
#include "content/scenes.h"
#include "engine/anim/animator.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/button.h"
#include "game/arrow_for_turnings.h"
#include "game/car_control.h"
#include "game/game_object_by_button.h"
#include "game/m_game_manager.h"
#include "game/minimap.h"
#include "game/player_postion.h"
#include "game/rag_doll_and_character_kv.h"
#include "game/rotate_object.h"
#include "game/self_destroy.h"
#include "kits/traffic/car_controller.h"
#include "kits/traffic/car_movement.h"
#include "kits/traffic/city_spawner.h"
#include "kits/traffic/pedestrian_walker.h"
#include "kits/traffic/traffic_car.h"
#include "kits/traffic/traffic_layers.h"
#include "kits/traffic/waypoint.h"
#include "tests/support/engine_test.h"

namespace {

using nlohmann::json;

// The main scene is loaded and stepped until its spawner has finished, and then the finished world
// is inspected: how many of each thing there are, and whether components, tags, layers and
// references fit together. every() is the common query, collecting the components of one type from
// the whole world. The waypoint test treats the nodes as a directed graph, and the last test goes
// beyond the loaded scene by reading the content files as JSON.
template <class T>
std::vector<T*> every(engine::World& world) {
    std::vector<T*> out;
    // An object can hold several components of one type, and each is listed separately.
    for (const auto& o : world.objects())
        for (T* c : o->getComponents<T>()) out.push_back(c);
    return out;
}

class CityLifeContentTest : public testing_support::EngineTest {
protected:
    // A fatal assertion here keeps the test body from running, so the tests can rely on a finished
    // city and a spawner that is set.
    void SetUp() override {
        world().scenes().setBuildList(content::buildList());
        ASSERT_TRUE(world().scenes().loadSceneNow(1));
        step();
        auto spawners = every<kits::traffic::CitySpawner>(world());
        ASSERT_EQ(spawners.size(), 1u);
        spawner = spawners.front();
        // The spawner spreads its work over steps. The limit of 200 turns one that stalls into a
        // failure instead of an endless loop.
        for (int i = 0; i < 200 && !spawner->done(); ++i) step();
        ASSERT_TRUE(spawner->done());
        // One more step lets the things made last take part in a frame before they are inspected.
        step();
    }
    kits::traffic::CitySpawner* spawner = nullptr;
};

TEST_F(CityLifeContentTest, HundredCarsBuiltForTheHazardsEachDrivingTowardANode) {
    auto cars = every<kits::traffic::TrafficCar>(world());
    EXPECT_EQ(cars.size(), 100u);
    for (auto* ai : cars) {
        engine::GameObject& root = ai->gameObject();
        SCOPED_TRACE(engine::objectPath(root));
        EXPECT_NE(ai->target.get(), nullptr);
        EXPECT_NE(root.getComponent<kits::traffic::CarMovement>(), nullptr);
        auto* body = root.getComponent<engine::Rigidbody>();
        ASSERT_NE(body, nullptr);
        // A kinematic body would not answer to forces, so a hazard could not throw the car.
        EXPECT_FALSE(body->isKinematic());
        auto* controller = root.getComponent<kits::traffic::CarController>();
        ASSERT_NE(controller, nullptr);
        EXPECT_FALSE(controller->isRotateScriptAttached);
        ASSERT_NE(controller->carbody.get(), nullptr);
        // The hazards find the car by its collider's tag and reach the controller through the parent.
        engine::GameObject& shell = controller->carbody->gameObject();
        EXPECT_EQ(shell.tag(), "Car");
        // The parent has to be the root itself: a node in between would break the way from the
        // collider's object to the controller.
        EXPECT_EQ(shell.transform().parent(), &root.transform());
        EXPECT_NE(shell.getComponent<engine::BoxCollider>(), nullptr);
        // A layer belongs to one object, not to its children, and the collider sits on the shell,
        // so both are checked.
        EXPECT_EQ(root.layer(), kits::traffic::kVehicleLayer);
        EXPECT_EQ(shell.layer(), kits::traffic::kVehicleLayer);
    }
    // The joystick's car: driven by CarControl, its own movement on the same object.
    auto drivers = every<CarControl>(world());
    ASSERT_EQ(drivers.size(), 1u);
    EXPECT_NE(drivers[0]->gameObject().getComponent<kits::traffic::CarMovement>(), nullptr);
    // The absence of TrafficCar also keeps the player's car out of the hundred counted above.
    EXPECT_EQ(drivers[0]->gameObject().getComponent<kits::traffic::TrafficCar>(), nullptr);
}

TEST_F(CityLifeContentTest, TwoHundredPedestriansWalkLoopsReturnToPointsAndFastWalkOnABlast) {
    auto crowd = every<RagDollAndCharacter_kv>(world());
    EXPECT_EQ(crowd.size(), 200u);
    // Filled from the crowd here and compared with the manager's fast-walk list further down.
    std::set<const engine::Animator*> animators;
    for (auto* kv : crowd) {
        engine::GameObject& o = kv->gameObject();
        SCOPED_TRACE(engine::objectPath(o));
        auto* walk = o.getComponent<kits::traffic::PedestrianWalker>();
        ASSERT_NE(walk, nullptr);
        // Three points are the fewest that make a loop; two would send the walker back and forth
        // on one line.
        EXPECT_GE(walk->path.size(), 3u);
        auto* capsule = o.getComponent<engine::CapsuleCollider>();
        ASSERT_NE(capsule, nullptr);
        // As a trigger the capsule reports an overlap without pushing back.
        EXPECT_TRUE(capsule->isTrigger());
        // Clear of the ground: standing is no contact, or a returning character would fall at once.
        EXPECT_GT(capsule->center().y - capsule->height() / 2, 0.05f);
        EXPECT_EQ(o.layer(), kits::traffic::kPedestrianLayer);
        ASSERT_NE(kv->myAnim.get(), nullptr);
        animators.insert(kv->myAnim.get());
        int bones = 0;
        // A std::function, because the lambda has to call itself by name. It counts the bodies of
        // the object and of its descendants at any depth, and the counter starts again for each
        // character.
        std::function<void(engine::Transform&)> count = [&](engine::Transform& t) {
            bones += static_cast<int>(t.gameObject().getComponents<engine::Rigidbody>().size());
            for (auto* c : t.children()) count(*c);
        };
        count(o.transform());
        EXPECT_GE(bones, 5) << "a ragdoll of bones with bodies";
    }
    M_GameManager* manager = M_GameManager::mee->get();
    ASSERT_NE(manager, nullptr);
    std::set<const engine::Animator*> fast;
    for (const auto& a : manager->fastwalk) fast.insert(a.get());
    // Comparing as sets ignores order and finds an animator that is missing or foreign, but would
    // hide a duplicate.
    EXPECT_EQ(fast, animators) << "the whole crowd is on the fast-walk list, once each";
    // The plain length completes the check: 200 different animators plus one repeated would give
    // equal sets but a list of 201.
    EXPECT_EQ(manager->fastwalk.size(), 200u);

    auto lists = every<PlayerPostion>(world());
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_GE(lists[0]->array.size(), 100u);
    for (const auto& p : lists[0]->array) EXPECT_NE(p.get(), nullptr);
}

TEST_F(CityLifeContentTest, FiveHundredPropsEachWithItsRendererAndCollider) {
    int props = 0;
    for (const auto& o : world().objects()) {
        // Props are recognised by their tag, since they share no component type of their own.
        if (o->tag() != "Props") continue;
        ++props;
        SCOPED_TRACE(engine::objectPath(*o));
        EXPECT_NE(o->getComponent<engine::MeshRenderer>(), nullptr);
        EXPECT_NE(o->getComponent<engine::BoxCollider>(), nullptr);
        EXPECT_GT(o->transform().position().y, 0.1f) << "standing on the ground";
    }
    EXPECT_EQ(props, 500);
}

TEST_F(CityLifeContentTest, EveryNodeLeadsOnAndEveryNodeCanBeReachedFromEveryOther) {
    auto nodes = every<kits::traffic::Waypoint>(world());
    ASSERT_GE(nodes.size(), 100u);
    // The same links are kept in both directions: ahead as a car drives them, behind turned
    // around.
    std::map<const kits::traffic::Waypoint*, std::vector<const kits::traffic::Waypoint*>> ahead, behind;
    for (auto* n : nodes) {
        // A node with no next would be a dead end at which a car has nowhere to go.
        ASSERT_FALSE(n->next.empty()) << engine::objectPath(n->gameObject());
        for (const auto& m : n->next) {
            ASSERT_NE(m.get(), nullptr) << engine::objectPath(n->gameObject());
            ahead[n].push_back(m.get());
            behind[m.get()].push_back(n);
        }
    }
    // A flood fill from the first node, returning how many nodes it met. A node joins the to-do
    // list only when its insertion is new, so cycles in the road network end the walk instead of
    // keeping it going.
    auto reach = [&](auto& edges) {
        std::set<const kits::traffic::Waypoint*> seen{nodes.front()};
        std::vector<const kits::traffic::Waypoint*> todo{nodes.front()};
        while (!todo.empty()) {
            auto* n = todo.back();
            todo.pop_back();
            for (auto* m : edges[n])
                if (seen.insert(m).second) todo.push_back(m);
        }
        return seen.size();
    };
    // The forward fill shows that the first node leads to all others.
    EXPECT_EQ(reach(ahead), nodes.size());
    // The backward fill shows that all others lead to the first. Together they give a route
    // between any two nodes A and B: from A to the first node and on to B.
    EXPECT_EQ(reach(behind), nodes.size());
}

TEST_F(CityLifeContentTest, SceneBehavioursHaveWhatTheyNeed) {
    auto toggles = every<GameObjectByButton>(world());
    EXPECT_GE(toggles.size(), 3u);
    for (auto* t : toggles) {
        engine::Value target;
        std::string error;
        // The field is read by name through the property registry, and an unset reference shows up
        // as the text "null".
        ASSERT_TRUE(engine::PropertyRegistry::global().get(*t, "target", target, error)) << error;
        EXPECT_NE(engine::formatValue(target), "null") << engine::objectPath(t->gameObject());
    }
    auto arrows = every<ArrowForTurnings>(world());
    EXPECT_GE(arrows.size(), 20u);
    for (auto* a : arrows) EXPECT_NE(a->gameObject().getComponent<engine::MeshRenderer>(), nullptr);
    EXPECT_GE(every<RotateObject>(world()).size(), 10u);
    auto maps = every<minimap>(world());
    ASSERT_EQ(maps.size(), 1u);
    // Addresses are compared: the map must follow this very transform, not one at the same
    // position.
    EXPECT_EQ(maps[0]->player.get(), &world().find("FullPlayer", true)->transform());
}

// Every SelfDestroy in the scene and in every template: when anything can call
// its blast (a button here, or blast things listed at all), it holds at least
// 20 blast things, each set; the scene has at least one such.
TEST_F(CityLifeContentTest, EveryBlastHasTwentyThings) {
    // Gathers what the scene's buttons can set off: click bindings whose operation is "blast" and
    // whose target really is a SelfDestroy. Other targets fail the cast and are passed over.
    std::set<const SelfDestroy*> blasted;
    for (const auto& o : world().objects())
        if (auto* button = o->getComponent<engine::Button>())
            for (const auto& b : button->onClick)
                if (b.operation == "blast")
                    if (auto* target = dynamic_cast<SelfDestroy*>(b.target.get())) blasted.insert(target);
    EXPECT_FALSE(blasted.empty()) << "a control lights the fireworks";
    for (auto* s : every<SelfDestroy>(world())) {
        SCOPED_TRACE(engine::objectPath(s->gameObject()));
        // Skipped when no button calls its blast and its list is empty. Either one alone is enough
        // to require the twenty.
        if (blasted.count(s) == 0 && s->blastthings.empty()) continue;
        EXPECT_GE(s->blastthings.size(), 20u);
        for (const auto& thing : s->blastthings) EXPECT_NE(thing.get(), nullptr);
    }
    // Templates are checked as JSON, without being instantiated. The walk goes through nested
    // children, and the file name travels along for the failure message.
    std::function<void(const json&, const std::string&)> walk = [&](const json& o, const std::string& file) {
        // An object without a components list yields an empty array, so the loop is simply
        // skipped.
        for (const auto& c : o.value("components", json::array()))
            if (c.value("class", "") == "SelfDestroy" && c.contains("fields") && c["fields"].contains("blastthings")) {
                const auto n = c["fields"]["blastthings"].size();
                // An empty list passes, as buttons are not looked up here; 19 things fail and 20
                // pass.
                EXPECT_TRUE(n == 0 || n >= 20) << file << ": " << o.value("name", "") << " has " << n;
            }
        for (const auto& child : o.value("children", json::array())) walk(child, file);
    };
    for (const std::string& file : content::contentFiles()) {
        if (!file.ends_with(".json")) continue;
        std::string text, error;
        ASSERT_TRUE(content::readContentFile(file, text, error)) << error;
        // With exceptions turned off, text that does not parse gives a discarded value. That is no
        // object, so the next line skips the file, as it does for valid JSON of another shape.
        const json doc = json::parse(text, nullptr, false);
        if (!doc.is_object()) continue;
        for (const auto& o : doc.value("objects", json::array())) walk(o, file);
    }
}

}  // namespace

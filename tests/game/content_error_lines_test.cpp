// A broken piece of the scene deep in the city is found by the path its error
// line names: the whole path, not a name a hundred other objects share.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/physics/collision.h"
#include "game/arrow_for_turnings.h"
#include "game/car_control.h"
#include "game/city_crowd.h"
#include "game/effect_controller.h"
#include "game/force_on_start.h"
#include "game/hit_collider.h"
#include "game/self_destroy.h"
#include "tests/support/engine_test.h"

namespace {

// Builds one object per kind of component under City/Street, gives it that component without
// something it needs, and looks for an error line naming the object's full path. The test is a
// single table: the breaking function runs on a fresh object, one frame follows, and then the log
// is searched. Some entries are broken just by adding the component, while others also call the
// method that reports. The street is shared by the table's entries, and the log is emptied between
// them.
class ContentErrorLineTest : public testing_support::EngineTest {};

TEST_F(ContentErrorLineTest, NamesTheBrokenObjectByItsPathFromTheRoot) {
    struct Case {
        const char* name;
        std::function<void(engine::GameObject&)> breakIt;  // adds the component without what it needs
        const char* line;
    };
    const Case cases[] = {
        {"Arrow", [](engine::GameObject& o) { o.addComponent<ArrowForTurnings>(); },
         "ArrowForTurnings: City/Street/Arrow has no renderer to scroll"},
        {"Shell", [](engine::GameObject& o) { o.addComponent<CarControl>(); },
         "CarControl: City/Street/Shell has no car movement to drive"},
        {"Crowd", [](engine::GameObject& o) { o.addComponent<CityCrowd>(); },
         "CityCrowd: City/Street/Crowd has no city spawner"},
        {"Crate", [](engine::GameObject& o) { o.addComponent<ForceOnStart>(); },
         "ForceOnStart: City/Street/Crate has no rigid body to push"},
        {"Bullet",
         [this](engine::GameObject& o) {
             // A contact is needed before this line can appear, so the case hands over a collision
             // with a tagged car instead of simulating one.
             engine::GameObject& car = world().createObject("Car");
             car.setTag("Car");
             engine::Collision hit;
             hit.gameObject = &car;
             o.addComponent<HitCollider>().OnCollisionEnter(hit);
         },
         "HitCollider on City/Street/Bullet: no hit effect template"},
        {"Barrel", [](engine::GameObject& o) { o.addComponent<SelfDestroy>().blast(); },
         "SelfDestroy: blast needs 20 blastthings, City/Street/Barrel has 0"},
        {"Storm",
         [](engine::GameObject& o) {
             auto& storm = o.addComponent<EffectController>();
             // The empty entry stands for a lost piece. Calling Init directly avoids waiting for
             // the timed release.
             storm.icebergs.emplace_back();
             storm.Init();
         },
         "EffectController: an ice piece of City/Street/Storm is missing"},
    };
    auto& street = world().createObject("Street", &world().createObject("City").transform());
    for (const Case& c : cases) {
        // Objects from earlier cases stay in the street, so the log is emptied to tie the line to
        // the current one.
        log.clear();
        c.breakIt(world().createObject(c.name, &street.transform()));
        step();
        EXPECT_TRUE(log.has(engine::LogLevel::Error, c.line)) << c.name;
    }
}

}  // namespace

// The hero's five powers in the real main scene: keys 1-5 make each hazard
// in front of the hero, the cool-downs refuse early uses, the hazards end on
// time, and what they catch takes their material, all through the shipped
// templates and display.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "content/scenes.h"
#include "engine/device/input.h"
#include "engine/device/screen.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/camera_view.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_emitter.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/ui/image.h"
#include "game/blast_particles.h"
#include "game/effect_controller.h"
#include "game/fire_storm.h"
#include "game/harricane.h"
#include "game/hero_powers.h"
#include "game/ice_bergs.h"
#include "game/m_game_manager.h"
#include "game/self_destroy.h"
#include "game/self_disable.h"
#include "game/spikes.h"
#include "kits/shooter/power_button.h"
#include "tests/support/engine_test.h"

namespace {

using engine::GameObject;
using engine::KeyCode;
using engine::Vector3;

/// One power as the scene ships it.
struct Power {
    // Appears in failure messages, and is what the material test looks a power up by.
    const char* name;
    KeyCode key;
    // Name of the power's object under Canvas/HUD, which buttonOf() turns into a path.
    const char* button;
    /// The root of a live hazard of this power, nullptr when there is none.
    std::function<GameObject*(engine::World&)> hazard;
    /// How many live hazards of this power there are.
    std::function<int(engine::World&)> count;
    /// Seconds from the key to the hazard (the snow storm's casting).
    double delay;
    /// Seconds the hazard lives once made.
    double lifetime;
    // Seconds the button refuses a new use; the cool-down test compares it with the button's own
    // setting and then times it.
    float cooldown;
    /// Where it stands from the hero's front position: x to the hero's right, y ahead.
    engine::Vector2 offset;
};

// Collects live hazards by their component type H, not by object name. An object already marked
// for destruction is skipped though the world still lists it, and so is one with a parent, so a
// hazard must stand at the scene root to be counted. The result keeps the world's object order.
template <class H>
std::vector<GameObject*> rootsWith(engine::World& world) {
    std::vector<GameObject*> found;
    for (const auto& o : world.objects())
        if (!o->destroyRequested() && !o->transform().parent())
            if (auto* h = o->getComponent<H>(); h && h->isLive()) found.push_back(o.get());
    return found;
}

// Binds the component type H into two captureless lambdas, so that powers with different hazard
// classes fit one plain Power type and one table.
template <class H>
Power power(const char* name, KeyCode key, const char* button, double delay, double lifetime, float cooldown,
            engine::Vector2 offset) {
    return {name,
            key,
            button,
            [](engine::World& w) {
                // With several live hazards this gives the last one in the world's object order.
                auto roots = rootsWith<H>(w);
                return roots.empty() ? nullptr : roots.back();
            },
            [](engine::World& w) { return static_cast<int>(rootsWith<H>(w).size()); },
            delay,
            lifetime,
            cooldown,
            offset};
}

const std::vector<Power>& powers() {
    // The order matters: tests take the snow storm as index 0 and the fire storm as index 1, and
    // EveryHazardLivesItsSetTime lists its counts in this order. Being static, the table outlives
    // the references that tests hold into it.
    static const std::vector<Power> all = {
        // The snow storm stands on the front position itself; the others beside and beyond it.
        power<EffectController>("snow storm", KeyCode::Alpha1, "Storm", 0.6, 20, 8, {0, 0}),
        power<FireStorm>("fire storm", KeyCode::Alpha2, "FireStorm", 0, 20, 6, {-6.5f, 1}),
        power<Spikes>("spikes", KeyCode::Alpha3, "Spikes", 0, 15, 7, {6.5f, 1}),
        power<Harricane>("hurricane", KeyCode::Alpha4, "Hurricane", 0, 15, 9, {-5, 9.5f}),
        power<BlastParticles>("blast", KeyCode::Alpha5, "Blast", 0, 20, 5, {5.5f, 9.5f}),
    };
    return all;
}

class HeroPowersTest : public testing_support::EngineTest {
protected:
    HeroPowersTest() { load(); }

    void load(bool mission = true) {
        // Must come before loadSceneNow(1), whose index refers to this list.
        world().scenes().setBuildList(content::buildList());
        ASSERT_TRUE(world().scenes().loadSceneNow(1));
        step();
        manager = M_GameManager::mee->get();
        ASSERT_NE(manager, nullptr);
        hero = world().find("FullPlayer", true);
        front = world().find("FullPlayer/PlayerFrontPosition", true);
        ASSERT_TRUE(hero && front);
        // Without a mission the scene is loaded but startMission() is not called, which is what
        // the test of the idle keys needs.
        if (mission) {
            manager->startMission(0);
            // These steps move the game clock, so timed tests take their start from world().time()
            // and not from zero.
            fixedSteps(5);
        }
    }

    /// Back to a freshly loaded scene and process, for the next case of a table.
    void fresh(bool mission = true) {
        // The step after destroy() lets the old scene go before the process state is reset. The
        // log is cleared so that uses() counts the new case alone. load() then replaces manager,
        // hero and front, so pointers taken before fresh() must not be used after it.
        for (GameObject* root : world().roots()) root->destroy();
        step();
        testing_support::resetProcessState();
        log.clear();
        load(mission);
    }

    /// One key press: down for one fixed step, then up.
    void tap(KeyCode key) {
        // The two fixed steps cost game time, so tests with exact moments take a start before the
        // first tap and run only what is left to each moment.
        world().input().press(key);
        fixedSteps(1);
        world().input().release(key);
        fixedSteps(1);
    }

    /// Fixed steps until `seconds` more of game time have passed.
    void run(double seconds) { fixedSteps(static_cast<int>(std::lround(seconds / world().fixedDeltaTime()))); }

    kits::shooter::PowerButton& buttonOf(const Power& p) {
        GameObject* o = world().find(std::string("Canvas/HUD/") + p.button, true);
        EXPECT_NE(o, nullptr) << p.button;
        return *o->getComponent<kits::shooter::PowerButton>();
    }

    // Matches the whole line, prefix plus name, so a longer name that begins alike is not counted.
    // The name to pass is the button's own powerName, not Power::name.
    int uses(const std::string& powerName) {
        int n = 0;
        for (const auto& line : log.lines())
            if (line.text == std::string(kits::shooter::PowerButton::kUsedPrefix) + powerName) ++n;
        return n;
    }

    // Leaves out y; height is checked on its own where it matters.
    static float flatDistance(Vector3 a, Vector3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

    M_GameManager* manager = nullptr;
    GameObject* hero = nullptr;
    GameObject* front = nullptr;
};

TEST_F(HeroPowersTest, EachKeyMakesItsHazardInFrontOfTheHeroAsATriggerBoxThatEndsItself) {
    for (const Power& p : powers()) {
        SCOPED_TRACE(p.name);
        fresh();
        Vector3 facing = hero->transform().forward();
        // The facing direction turned a quarter about the vertical: facing (0, 0, 1) gives right
        // (1, 0, 0). The hurricane's offset {-5, 9.5} then lies 5 to the left of the front
        // position and 9.5 beyond it.
        Vector3 right{facing.z, 0, -facing.x};
        Vector3 expected = front->transform().position() + right * p.offset.x + facing * p.offset.y;
        tap(p.key);
        // Waits out the casting, 0.6 s for the snow storm and none for the others, with 0.1 s to
        // spare.
        run(p.delay + 0.1);
        ASSERT_EQ(p.count(world()), 1);
        GameObject& hazard = *p.hazard(world());
        EXPECT_EQ(hazard.transform().parent(), nullptr) << "made at the scene root";
        EXPECT_LT(flatDistance(hazard.transform().position(), expected), 0.05f);
        EXPECT_NEAR(hazard.transform().position().y, front->transform().position().y, 0.01f) << "on the ground";
        // The dot product with the facing is the distance straight ahead. The front position is
        // expected 4 from the hero, so the spikes come to 4 + 1 = 5 and the hurricane to 4 + 9.5 =
        // 13.5. The check against `expected` is relative to the front position and would not
        // notice that position being wrong.
        Vector3 ahead = hazard.transform().position() - hero->transform().position();
        EXPECT_NEAR(ahead.x * facing.x + ahead.z * facing.z, 4.0f + p.offset.y, 0.1f) << "ahead of the hero";
        auto* box = hazard.getComponent<engine::BoxCollider>();
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->isTrigger());
        EXPECT_TRUE(hazard.getComponent<SelfDestroy>() || hazard.getComponent<SelfDisable>());
        // Seen as what it is: meshes in colours of their own (none at the default look) and particles.
        int drawn = 0, emitting = 0;
        // A std::function so that it can call itself for each child. An ASSERT inside leaves just
        // the current call, so a mesh without a material ends that branch while the walk goes on
        // with its siblings.
        std::function<void(GameObject&)> look = [&](GameObject& o) {
            if (auto* r = o.getComponent<engine::MeshRenderer>()) {
                ++drawn;
                ASSERT_TRUE(r->sharedMaterial());
                EXPECT_NE(r->sharedMaterial()->name(), "Default-Material");
            }
            if (auto* e = o.getComponent<engine::ParticleEmitter>(); e && e->isLive()) ++emitting;
            for (engine::Transform* child : o.transform().children()) look(child->gameObject());
        };
        look(hazard);
        // The sum lets a hazard have few meshes or none; the next check sets the least number of
        // emitters by itself.
        EXPECT_GE(drawn + emitting, 3);
        EXPECT_GE(emitting, 2) << "a power made of particles, not only of primitives";
        EXPECT_EQ(uses(buttonOf(p).powerName), 1);
    }
}

TEST_F(HeroPowersTest, CastInARowTheFiveHazardsStandApart) {
    for (const Power& p : powers()) tap(p.key);
    // One second outlasts the snow storm's 0.6 s casting and is far below the shortest lifetime of
    // 15 s, so all five should stand together.
    run(1);
    struct Footprint {
        const char* name;
        float minX, maxX, minZ, maxZ;
    };
    std::vector<Footprint> footprints;
    for (const Power& p : powers()) {
        GameObject* hazard = p.hazard(world());
        ASSERT_NE(hazard, nullptr) << p.name;
        auto* box = hazard->getComponent<engine::BoxCollider>();
        // transformPoint() takes in a box centre set off from the object's origin, and the scale
        // turns the box's local size into world size.
        Vector3 centre = hazard->transform().transformPoint(box->center());
        Vector3 half = Vector3::scale(box->size(), hazard->transform().lossyScale()) * 0.5f;
        footprints.push_back({p.name, centre.x - half.x, centre.x + half.x, centre.z - half.z, centre.z + half.z});
    }
    // The hero faces along a world axis at a spawn point, so the boxes stay axis-aligned.
    for (std::size_t i = 0; i < footprints.size(); ++i)
        for (std::size_t j = i + 1; j < footprints.size(); ++j) {
            // j starts after i, so each pair is compared once: ten pairs for five boxes.
            const Footprint &a = footprints[i], &b = footprints[j];
            // A gap along x or along z is enough for two boxes to be apart. The 1e-3 lets touching
            // edges pass: one box ending at 2.0 and the next starting at 2.0 are apart.
            bool apart = a.maxX <= b.minX + 1e-3f || b.maxX <= a.minX + 1e-3f || a.maxZ <= b.minZ + 1e-3f ||
                         b.maxZ <= a.minZ + 1e-3f;
            EXPECT_TRUE(apart) << a.name << " overlaps " << b.name;
        }
}

TEST_F(HeroPowersTest, AHazardsParticlesRiseHoldAndFadeToNothingBeforeItEnds) {
    const double start = world().time();
    tap(KeyCode::Alpha2);
    GameObject* storm = powers()[1].hazard(world());
    ASSERT_NE(storm, nullptr);
    // Counts particles over the whole tree, including several emitters on one object. The storm is
    // entered only while one fire storm is live, because the raw pointer is no longer valid once
    // the storm is destroyed; the answer is then 0.
    auto live = [&] {
        std::size_t n = 0;
        std::function<void(GameObject&)> count = [&](GameObject& o) {
            for (auto* e : o.getComponents<engine::ParticleEmitter>()) n += e->particleCount();
            for (engine::Transform* child : o.transform().children()) count(child->gameObject());
        };
        if (powers()[1].count(world()) == 1) count(*storm);
        return n;
    };
    // Runs the difference to a moment counted from the key press, so the moments must be asked for
    // in rising order.
    auto at = [&](double seconds) {
        run(start + seconds - world().time());
        return live();
    };
    const std::size_t rising = at(0.15);
    const std::size_t full = at(4);
    EXPECT_GT(rising, 0u) << "flames from the first frames";
    EXPECT_GT(full, rising * 2) << "rising";
    // Within a fifth of the count at 4 s: 500 particles there would allow 400 to 600 here.
    for (double t : {6.0, 9.0, 12.0, 15.0})
        EXPECT_NEAR(static_cast<double>(at(t)), static_cast<double>(full), full * 0.2) << "holding at " << t << " s";
    const std::size_t fading = at(17.0);
    EXPECT_LT(fading, full * 3 / 4) << "fading once it stops emitting";
    EXPECT_EQ(at(19.9), 0u) << "gone before the storm itself";
    // Needed beside the zero above, since live() also gives 0 for a storm that is gone.
    EXPECT_EQ(powers()[1].count(world()), 1) << "which still stands until 20 s";
}

TEST_F(HeroPowersTest, TheFireworksBurstInTheHerosFirstViewWithNoBuildingBetween) {
    // Key B at the start of a mission: every rocket's burst must show over the street ahead, not
    // behind a facade or off the edge of the picture.
    engine::Screen::setSize(1280, 720);
    run(1.0);
    GameObject* eye = world().find("Main Camera", true);
    GameObject* fireworks = world().find("Fireworks", true);
    ASSERT_TRUE(eye && fireworks);
    auto* camera = eye->getComponent<engine::Camera>();
    ASSERT_NE(camera, nullptr);
    const Vector3 from = eye->transform().position();
    int bursts = 0;
    for (engine::Transform* spark : fireworks->transform().children()) {
        engine::Transform* burst = spark->find("Burst");
        ASSERT_NE(burst, nullptr) << spark->gameObject().name();
        ++bursts;
        SCOPED_TRACE(spark->gameObject().name());
        const Vector3 at = burst->position();
        // An optional, empty when the point has no place on the screen, so it is checked before x
        // and y are read.
        auto onScreen = engine::worldToScreen(*camera, at);
        ASSERT_TRUE(onScreen.has_value()) << "behind the camera";
        // On the 1280 by 720 screen this means x between 128 and 1152 and y between 0 and 360,
        // with y counted from the top edge.
        EXPECT_GT(onScreen->x, 0.1f * 1280);
        EXPECT_LT(onScreen->x, 0.9f * 1280);
        EXPECT_GT(onScreen->y, 0.0f);
        EXPECT_LT(onScreen->y, 0.5f * 720) << "in the sky";
        engine::RaycastHit hit;
        const Vector3 way = at - from;
        // The ray stops at the burst, so a building behind it does not count. The message reads
        // hit.collider only when the check fails, which is when the ray has hit something.
        EXPECT_FALSE(engine::Physics::Raycast(from, way.normalized(), hit, way.magnitude()))
            << "hidden by " << engine::objectPath(hit.collider->gameObject());
    }
    // Also keeps the loop from passing on a Fireworks object without children.
    EXPECT_EQ(bursts, 20);
}

TEST_F(HeroPowersTest, TheSnowStormsRingEndsWithTheCasting) {
    auto rings = [this] {
        int n = 0;
        for (const auto& o : world().objects())
            if (!o->destroyRequested() && o->name() == "EffectRing" && o->activeInHierarchy()) ++n;
        return n;
    };
    const double start = world().time();
    tap(KeyCode::Alpha1);
    // Moments count from the key: the ring must be there by 0.55 s, ahead of the storm at 0.6 s,
    // and be gone by 3.8 s.
    run(start + 0.55 - world().time());
    EXPECT_EQ(rings(), 1);
    run(start + 3.0 - world().time());
    EXPECT_EQ(rings(), 1) << "all through the casting";
    run(start + 3.8 - world().time());
    EXPECT_EQ(rings(), 0) << "destroyed as the hero's normal controller comes back";
}

TEST_F(HeroPowersTest, TheWhirlCentresAreTheHazardsOwnCentres) {
    tap(KeyCode::Alpha3);
    tap(KeyCode::Alpha4);
    Spikes* spikes = Spikes::mee->get();
    Harricane* hurricane = Harricane::mee->get();
    ASSERT_TRUE(spikes && hurricane);
    // The braced list needs pairs of one type, so each hazard is given as its GameObject and not
    // as its own class.
    for (auto [centre, root] : {std::pair{spikes->centerObject.get(), &spikes->gameObject()},
                                std::pair{hurricane->centerObject.get(), &hurricane->gameObject()}}) {
        ASSERT_NE(centre, nullptr);
        EXPECT_TRUE(centre->transform().isChildOf(root->transform()));
        EXPECT_LT(flatDistance(centre->transform().position(), root->transform().position()), 0.01f);
    }
}

TEST_F(HeroPowersTest, ACoolDownRefusesTheKeyAndTheButtonUntilItHasPassed) {
    for (const Power& p : powers()) {
        SCOPED_TRACE(p.name);
        fresh();
        auto& button = buttonOf(p);
        EXPECT_FLOAT_EQ(button.cooldown, p.cooldown);
        EXPECT_TRUE(button.ready());
        tap(p.key);
        run(p.delay + 0.1);
        ASSERT_EQ(p.count(world()), 1);
        EXPECT_FALSE(button.ready());
        EXPECT_FALSE(button.gameObject().getComponent<engine::Button>()->interactable);
        float shadeAfterUse = button.fill->fillAmount();
        EXPECT_GT(shadeAfterUse, 0.8f);

        // Lands in the middle of the cool-down: for the snow storm about 0.7 + 4 = 4.7 s of 8.
        run(p.cooldown / 2);
        tap(p.key);
        EXPECT_FALSE(button.press()) << "a tap is refused as the key is";
        // Waiting through the casting again gives a wrongly accepted key the time to make a second
        // hazard, which the count would then show.
        run(p.delay + 0.1);
        EXPECT_EQ(p.count(world()), 1);
        EXPECT_LT(button.fill->fillAmount(), shadeAfterUse) << "the shade shrinks as the cool-down runs";
        EXPECT_GT(button.fill->fillAmount(), 0.0f);

        // Brings the time since the first use just past the cool-down. Snow storm: 0.7 + 4 + 0.7 +
        // (4 - 1.2) = 8.2 s of 8; blast: 0.1 + 2.5 + 0.1 + 2.5 = 5.2 s of 5. The few steps of the
        // taps come on top.
        run(p.cooldown / 2 - 2 * p.delay);
        EXPECT_TRUE(button.ready());
        EXPECT_FLOAT_EQ(button.fill->fillAmount(), 0.0f);
        tap(p.key);
        run(p.delay + 0.1);
        // The first hazard still stands, as every lifetime in the table is longer than its
        // cool-down (hurricane: 15 s against 9 s).
        EXPECT_EQ(p.count(world()), 2);
    }
}

TEST_F(HeroPowersTest, KeysMakeNothingBeforeAMissionStarts) {
    fresh(false);
    for (const Power& p : powers()) tap(p.key);
    // Longer than the snow storm's casting, so a late hazard would be seen too.
    run(1);
    for (const Power& p : powers()) EXPECT_EQ(p.count(world()), 0) << p.name;
    EXPECT_FALSE(log.has(engine::LogLevel::Info, kits::shooter::PowerButton::kUsedPrefix));
}

TEST_F(HeroPowersTest, EveryHazardLivesItsSetTime) {
    // All five at once: each is gone right after its own lifetime, not before.
    double start = world().time();
    // The taps are two fixed steps apart, so later powers end a little later; the checks leave
    // room for that around 15 s and 20 s. The snow storm is made 0.6 s after its key, so it still
    // stands at 20.2 s and is gone by 20.9 s.
    for (const Power& p : powers()) tap(p.key);
    struct Check {
        double at;
        std::vector<int> counts;  // in the order of powers()
    } checks[] = {
        {14.9, {1, 1, 1, 1, 1}},
        {15.2, {1, 1, 0, 0, 1}},
        {19.9, {1, 1, 0, 0, 1}},
        {20.2, {1, 0, 0, 0, 0}},
        {20.9, {0, 0, 0, 0, 0}},
    };
    for (const Check& c : checks) {
        run(start + c.at - world().time());
        for (std::size_t i = 0; i < powers().size(); ++i)
            EXPECT_EQ(powers()[i].count(world()), c.counts[i]) << powers()[i].name << " at " << c.at << " s";
    }
}

TEST_F(HeroPowersTest, AnEnemyCaughtByAHazardTakesItsMaterialAndIsDefeatedOnce) {
    struct Case {
        const char* power;
        // A pointer to member, read through manager after fresh() has loaded the case's scene, so
        // it gives the current manager's material.
        std::shared_ptr<const engine::Material> M_GameManager::*material;
    } cases[] = {
        {"snow storm", &M_GameManager::IceMaterial},
        {"fire storm", &M_GameManager::fireMaterial},
        {"spikes", &M_GameManager::BlackholeMaterial},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.power);
        fresh();
        // Compared as std::string because == on two const char* compares addresses. The result is
        // dereferenced at once, so a case name must be in powers().
        const Power& p = *std::find_if(powers().begin(), powers().end(),
                                       [&](const Power& x) { return std::string(x.name) == c.power; });
        tap(p.key);
        run(p.delay + 0.1);
        GameObject* hazard = p.hazard(world());
        ASSERT_NE(hazard, nullptr);
        GameObject* enemy = world().find("Enemies/EnemyAI 0", true);
        ASSERT_NE(enemy, nullptr);
        // Taken before the move, so the checks see the change made by this one enemy; the count
        // goes up with a defeat.
        int before = M_GameManager::enemiesCount;
        // Puts the enemy inside the trigger box without walking it there; the fixed steps give the
        // physics time to report the contact.
        enemy->transform().setPosition(hazard->transform().position());
        fixedSteps(3);
        auto* skin = world().find("Enemies/EnemyAI 0/Body", true)->getComponent<engine::SkinnedMeshRenderer>();
        EXPECT_EQ(skin->sharedMaterial(), manager->*c.material);
        EXPECT_EQ(M_GameManager::enemiesCount, before + 1);
        EXPECT_TRUE(log.has(engine::LogLevel::Info, "nameeeeeeeeee EnemyAI 0"));
        // 2 s after its catch the hazard reacts to nothing more.
        run(2.1);
        EXPECT_FALSE(hazard->getComponent<engine::BoxCollider>()->enabled());
        EXPECT_EQ(M_GameManager::enemiesCount, before + 1);
    }
}

TEST_F(HeroPowersTest, TheSnowStormReleasesItsIcePiecesASecondAfterItIsMade) {
    tap(KeyCode::Alpha1);
    // 0.7 s from the key is about 0.1 s after the storm is made, so the pieces still wait
    // inactive. The next second brings the storm's age to about 1.1 s, past their release.
    run(0.7);
    GameObject* storm = powers()[0].hazard(world());
    ASSERT_NE(storm, nullptr);
    auto& controller = *storm->getComponent<EffectController>();
    // Keeps the loops below from passing on an empty list.
    ASSERT_GE(controller.icebergs.size(), 4u);
    for (const auto& piece : controller.icebergs) {
        ASSERT_TRUE(piece);
        EXPECT_FALSE(piece->activeSelf());
        EXPECT_NE(piece->getComponent<IceBergs>(), nullptr);
    }
    run(1.0);
    for (const auto& piece : controller.icebergs) {
        EXPECT_TRUE(piece->activeSelf());
        EXPECT_TRUE(piece->getComponent<engine::BoxCollider>()->enabled());
        EXPECT_NE(piece->getComponent<engine::Rigidbody>(), nullptr);
    }
    // Thrown out and down by physics, they come to rest on the ground, not through it.
    Vector3 centre = storm->transform().position();
    // Time for the pieces to fly and settle. More than 2 from the centre shows that they were
    // thrown outwards, and a height between 0 and 1.5 that the ground holds them.
    run(3);
    for (const auto& piece : controller.icebergs) {
        Vector3 at = piece->transform().position();
        EXPECT_GT(flatDistance(at, centre), 2.0f);
        EXPECT_GT(at.y, 0.0f);
        EXPECT_LT(at.y, 1.5f);
    }
}

}  // namespace

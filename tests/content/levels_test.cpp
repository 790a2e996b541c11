// The level table and the city's spawn points it was made from: the limits the
// mission manager's arrays must meet, and that every point is a place a
// character can stand and walk from, on the real content.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "content/content_files.h"
#include "content/library.h"
#include "engine/core/template.h"
#include "engine/core/world.h"
#include "engine/nav/navigation.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics.h"
#include "engine/render/mesh_renderer.h"
#include "kits/shooter/patrol_route.h"
#include "tests/support/engine_test.h"

// Declared by hand because POSIX leaves this to the program. It is passed to posix_spawnp so that
// the child process runs with the test's own environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// The campaign and the daily missions: every strip of the level list.
constexpr int kCampaignLevels = 150;
// Soldiers in each level, which makes 150 * 12 = 1800 enemy spawns over the whole table.
constexpr std::size_t kSoldiers = 12;

// Reads in binary mode so that line endings are compared as they are on disk. A file that cannot
// be opened gives an empty string.
std::string fileText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// One mission's spawn points. The index in enemies is the number in the spawn's name, so
// enemies[3] is E3.
struct Level {
    engine::Vector3 hero;
    std::vector<engine::Vector3> enemies;
};

// Distance on the ground plane, with height left out: (0, 5, 0) and (3, 0, 4) are 5 apart.
float flatDistance(engine::Vector3 a, engine::Vector3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

// Builds a fresh city for each test. The helpers turn its spawn objects into Level records and its
// colliders into boxes, and the tests hold the two against each other, the level table and the
// navigation mesh.
class LevelsTest : public testing_support::EngineTest {
protected:
    // A fatal failure in SetUp keeps the test body from running, so the tests may take m_city as
    // set.
    void SetUp() override {
        std::string error;
        auto made = content::loadTemplate("city", error);
        ASSERT_NE(made, nullptr) << error;
        m_city = &engine::instantiate(*made);
        // Checked after instantiating, so that messages logged while the template was loaded and
        // while its objects were made both count.
        ASSERT_EQ(log.count("city.json"), 0) << "the city built with errors";
    }

    engine::GameObject& city() { return *m_city; }
    // The path is relative to the city's root object. Gives null when nothing is there, which the
    // tests use to prove that a spawn does not exist.
    engine::GameObject* at(const std::string& path) {
        engine::Transform* t = m_city->transform().find(path);
        return t ? &t->gameObject() : nullptr;
    }

    // Levels as the city's spawn objects hold them (only while each exists).
    std::vector<Level> levelsFromCity() {
        // Stops at the first level that lacks its hero point or its list, so a gap at 70 gives 70
        // levels even if 71 exists. Tests that index up to kCampaignLevels therefore assert the
        // size first.
        std::vector<Level> levels;
        for (int level = 0; level < kCampaignLevels; ++level) {
            engine::GameObject* hero = at("SpawnPoints/Hero/" + std::to_string(level));
            engine::GameObject* list = at("SpawnPoints/L" + std::to_string(level));
            if (!hero || !list) break;
            Level l{hero->transform().position(), {}};
            // The end of the list is the first missing number. A list with E0, E1 and E3 yields
            // two enemies, and the first test catches that by comparing with the child count.
            for (int i = 0;; ++i) {
                engine::Transform* e = list->transform().find("E" + std::to_string(i));
                if (!e) break;
                l.enemies.push_back(e->position());
            }
            levels.push_back(std::move(l));
        }
        return levels;
    }

    // Axis-aligned footprints of everything solid standing on the city's ground.
    std::vector<std::pair<engine::Vector3, engine::Vector3>> obstacles() {
        std::vector<std::pair<engine::Vector3, engine::Vector3>> boxes;
        // The ground is left out on purpose: each spawn point stands on it, so its box would make
        // every clearance check fail. All four groups must exist, since the result of at() is
        // dereferenced.
        for (const char* group : {"Buildings", "Cover", "Props", "Bounds"})
            for (engine::BoxCollider* box : collidersUnder(*at(group))) {
                engine::Transform& t = box->transform();
                // Half the size after scaling: a box of size (2, 2, 2) scaled by (3, 1, 1) reaches
                // (3, 1, 1) from its centre. Rotation does not enter here, so the box is taken as
                // square to the world axes.
                engine::Vector3 half = engine::Vector3::scale(t.lossyScale(), box->size()) * 0.5f;
                engine::Vector3 centre = t.transformPoint(box->center());
                boxes.push_back({centre - half, centre + half});
            }
        return boxes;
    }

private:
    // Goes down the whole subtree, an object's own colliders first and then those of its children,
    // so a prop may keep its collider on a nested part.
    static std::vector<engine::BoxCollider*> collidersUnder(engine::GameObject& o) {
        std::vector<engine::BoxCollider*> out;
        for (auto* b : o.getComponents<engine::BoxCollider>()) out.push_back(b);
        for (engine::Transform* child : o.transform().children())
            for (auto* b : collidersUnder(child->gameObject())) out.push_back(b);
        return out;
    }

    // Set in SetUp and not owned here; the object lives in the test's world.
    engine::GameObject* m_city = nullptr;
};

TEST_F(LevelsTest, EveryLevelHasItsHeroSpawnAndAPlaceForEverySoldierSpreadingWithTheLevel) {
    engine::GameObject* heroes = at("SpawnPoints/Hero");
    ASSERT_NE(heroes, nullptr);
    // The manager draws from the first ten for a replayed level and indexes by level otherwise.
    EXPECT_GE(heroes->transform().childCount(), 10);
    EXPECT_EQ(heroes->transform().childCount(), kCampaignLevels);
    // Ties the two ways of finding a hero point together: child number i must also be the one
    // named i, so looking up by index and looking up by name give the same place.
    for (int i = 0; i < heroes->transform().childCount(); ++i)
        EXPECT_EQ(heroes->transform().child(i).gameObject().name(), std::to_string(i)) << "out of order at " << i;

    std::vector<Level> levels = levelsFromCity();
    ASSERT_EQ(levels.size(), static_cast<std::size_t>(kCampaignLevels));
    for (int level = 0; level < kCampaignLevels; ++level) {
        // No gaps: E0..En-1 are the whole list.
        EXPECT_EQ(static_cast<int>(levels[level].enemies.size()),
                  at("SpawnPoints/L" + std::to_string(level))->transform().childCount())
            << level;
        EXPECT_EQ(levels[level].enemies.size(), kSoldiers) << level;
    }
    // The fight builds up: the nearest squad stands within reach of the start, the rest
    // further out.
    auto within = [&](int from, int to, float metres) {
        // Each comparison adds 1 or 0, so the result is the average number of soldiers per level
        // inside the radius. With 45 such soldiers over levels 0 to 9 it returns 4.5.
        float sum = 0;
        for (int level = from; level < to; ++level)
            for (const auto& e : levels[level].enemies) sum += flatDistance(levels[level].hero, e) <= metres;
        return sum / static_cast<float>(to - from);
    };
    // Called with a range of one level, the average is simply that level's count, so every single
    // mission needs a soldier within 40 m.
    for (int level = 0; level < kCampaignLevels; ++level) EXPECT_GE(within(level, level + 1, 40), 1) << level;
    // An average over the first ten missions: at most half of the twelve soldiers within 30 m. One
    // mission may go above six if others stay below.
    EXPECT_LE(within(0, 10, 30), 6) << "the first missions do not start against the whole squad";
    // No rows: a level's soldiers stand in several places, not on one line.
    for (int level = 0; level < kCampaignLevels; ++level) {
        const auto& e = levels[level].enemies;
        // The bounds start from the first soldier instead of zero, because a squad far from the
        // origin would otherwise get a box stretched to reach it.
        float minX = e[0].x, maxX = e[0].x, minZ = e[0].z, maxZ = e[0].z;
        for (const auto& p : e) minX = std::min(minX, p.x), maxX = std::max(maxX, p.x), minZ = std::min(minZ, p.z),
                                maxZ = std::max(maxZ, p.z);
        // Looks at the shorter side of the squad's bounding box. Soldiers spread over 30 m by 3 m
        // give 3 and fail, however long the row is.
        EXPECT_GT(std::min(maxX - minX, maxZ - minZ), 4.0f) << "level " << level << " stands in a row";
    }
    // Nothing may follow the last level: with 150 levels the lists end at L149.
    EXPECT_EQ(at("SpawnPoints/L" + std::to_string(kCampaignLevels)), nullptr);
}

TEST_F(LevelsTest, EachHeroStartLooksDownOpenGroundTowardTheFirstSquad) {
    // A mission moves the hero and keeps his facing, +z as the scene sets him: what lies ahead of
    // his start is the first thing the player sees.
    const auto boxes = obstacles();
    std::vector<Level> levels = levelsFromCity();
    ASSERT_EQ(levels.size(), static_cast<std::size_t>(kCampaignLevels));
    int facingAFight = 0;
    for (int level = 0; level < kCampaignLevels; ++level) {
        const Level& l = levels[level];
        // Samples the line of sight every half metre from 1 to 16 m, 31 points in all. Halves are
        // exact in a float, so the last step at 16 is not lost to rounding.
        for (float ahead = 1; ahead <= 16; ahead += 0.5f) {
            engine::Vector3 p = l.hero + engine::Vector3{0, 0, ahead};
            for (const auto& [low, high] : boxes) {
                // The gap to the box along one axis, zero while the point lies between its sides.
                // For a box from 2 to 4, x = 1 and x = 5 both give 1, and x = 3 gives 0.
                float dx = std::max({low.x - p.x, 0.0f, p.x - high.x});
                float dz = std::max({low.z - p.z, 0.0f, p.z - high.z});
                ASSERT_GE(std::hypot(dx, dz), 1.0f) << "level " << level << " starts facing an obstacle " << ahead
                                                     << " m ahead";
            }
        }
        // Within 60 degrees of his facing and 40 m: a soldier he can see from the start.
        facingAFight += std::any_of(l.enemies.begin(), l.enemies.end(), [&](engine::Vector3 e) {
            float d = flatDistance(l.hero, e);
            // The cosine of 60 degrees is 0.5, so the forward part of the distance must be at
            // least half of it. A soldier 8 m aside and 6 m ahead is 10 m away and passes, as 6 >=
            // 5; one behind the hero has a negative forward part and fails.
            return d <= 40 && e.z - l.hero.z >= 0.5f * d;
        });
    }
    // In whole numbers this is 150 * 9 / 10 = 135 missions; the multiplication comes first, so
    // nothing is lost in the division.
    EXPECT_GE(facingAFight, kCampaignLevels * 9 / 10) << "most missions start with a squad in front of the hero";
}

TEST_F(LevelsTest, TheLevelTableHoldsExactlyTheCitysSpawnPoints) {
    std::string text, error;
    ASSERT_TRUE(content::readContentFile("levels.json", text, error)) << error;
    // With exceptions turned off, malformed text gives a discarded value, which is not an object.
    // That check has to come before the first table["levels"], because indexing such a value by
    // key would throw.
    auto table = nlohmann::json::parse(text, nullptr, false);
    ASSERT_TRUE(table.is_object());
    ASSERT_TRUE(table["levels"].is_array());
    std::vector<Level> levels = levelsFromCity();
    ASSERT_EQ(table["levels"].size(), levels.size());
    // The shape is tested before the numbers are read, so a short or missing point counts as
    // different instead of throwing. Each axis may be off by less than a millimetre, which allows
    // for rounding in the written decimals.
    auto same = [](const nlohmann::json& p, engine::Vector3 v) {
        return p.is_array() && p.size() == 3 && std::fabs(p[0].get<float>() - v.x) < 1e-3f &&
               std::fabs(p[1].get<float>() - v.y) < 1e-3f && std::fabs(p[2].get<float>() - v.z) < 1e-3f;
    };
    for (std::size_t level = 0; level < levels.size(); ++level) {
        const auto& row = table["levels"][level];
        SCOPED_TRACE("level " + std::to_string(level));
        EXPECT_EQ(row["level"].get<std::size_t>(), level);
        EXPECT_TRUE(same(row["hero"], levels[level].hero));
        // The stored count, the length of the stored list and the city's own list must all agree.
        // These are ASSERTs because the loop below indexes both lists by the same number.
        ASSERT_EQ(row["enemyCount"].get<std::size_t>(), levels[level].enemies.size());
        ASSERT_EQ(row["enemies"].size(), levels[level].enemies.size());
        for (std::size_t i = 0; i < levels[level].enemies.size(); ++i)
            EXPECT_TRUE(same(row["enemies"][i], levels[level].enemies[i])) << "E" << i;
    }
}

TEST_F(LevelsTest, EverySpawnPointStandsOnOpenGroundAtASensibleDistance) {
    engine::GameObject* ground = at("Ground");
    ASSERT_NE(ground, nullptr);
    const auto boxes = obstacles();
    // Guards the checks below: with an empty list of boxes every clearance loop would pass without
    // testing anything.
    ASSERT_GT(boxes.size(), 20u);
    // Shared by hero and enemy points. A failed ASSERT inside leaves only this lambda, so the
    // remaining points are still checked and reported.
    auto onOpenGround = [&](engine::Vector3 p, const std::string& what) {
        EXPECT_NEAR(p.y, 0.0f, 1e-3f) << what << " is not on the floor";
        engine::RaycastHit hit;
        // Starts 100 m up and reaches down to y = -100. The collider it reports must be the ground
        // itself, so a point under a roof or on top of a prop fails even though its height is
        // zero.
        ASSERT_TRUE(engine::Physics::Raycast({p.x, 100, p.z}, {0, -1, 0}, hit, 200)) << what;
        EXPECT_EQ(&hit.collider->gameObject(), ground)
            << what << " is under " << engine::objectPath(hit.collider->gameObject());
        // Not inside (nor brushing) anything solid: a character's radius of room at least.
        for (const auto& [low, high] : boxes) {
            // Distance to the footprint as seen from above, zero inside it. A point 0.3 m past one
            // side and 0.4 m past the other is 0.5 m from the corner and just passes.
            float dx = std::max({low.x - p.x, 0.0f, p.x - high.x});
            float dz = std::max({low.z - p.z, 0.0f, p.z - high.z});
            EXPECT_GE(std::hypot(dx, dz), 0.5f) << what << " is inside or against an obstacle";
        }
    };
    std::vector<Level> levels = levelsFromCity();
    ASSERT_EQ(levels.size(), static_cast<std::size_t>(kCampaignLevels));
    for (std::size_t level = 0; level < levels.size(); ++level) {
        const Level& l = levels[level];
        onOpenGround(l.hero, "Hero/" + std::to_string(level));
        for (std::size_t i = 0; i < l.enemies.size(); ++i) {
            std::string what = "L" + std::to_string(level) + "/E" + std::to_string(i);
            onOpenGround(l.enemies[i], what);
            // Far enough that the hero is not shot at the first frame, near enough to be found.
            float d = flatDistance(l.hero, l.enemies[i]);
            EXPECT_GE(d, 10.0f) << what;
            EXPECT_LE(d, 90.0f) << what;
            // Comparing only with earlier soldiers covers each pair once: 66 pairs for a squad of
            // twelve.
            for (std::size_t j = 0; j < i; ++j) EXPECT_GE(flatDistance(l.enemies[i], l.enemies[j]), 2.0f) << what;
        }
    }
}

TEST_F(LevelsTest, MostSoldiersPatrolAShortWalkOnOpenGroundAlongTheirStreetOrCover) {
    auto& navigation = world().subsystem<engine::Navigation>();
    const auto boxes = obstacles();
    int walkers = 0;
    for (int level = 0; level < kCampaignLevels; ++level) {
        engine::GameObject* list = at("SpawnPoints/L" + std::to_string(level));
        ASSERT_NE(list, nullptr);
        int routes = 0;
        for (engine::Transform* spawn : list->transform().children()) {
            std::string what = "L" + std::to_string(level) + "/" + spawn->gameObject().name();
            auto* route = spawn->gameObject().getComponent<kits::shooter::PatrolRoute>();
            // A soldier without a route is allowed and just stands. Only the counts after the loop
            // limit how many of them there may be.
            if (!route) continue;
            ++routes;
            std::vector<engine::Vector3> points = route->worldPoints();
            ASSERT_EQ(points.size(), 2u) << what;
            // The first point has to be the spawn itself, otherwise the soldier would have to
            // cross ground that the checks below do not cover before his patrol began.
            EXPECT_LT(flatDistance(points[0], spawn->position()), 1e-3f) << what << " starts where it stands";
            engine::Vector3 leg = points[1] - points[0];
            float length = flatDistance(points[0], points[1]);
            EXPECT_GE(length, 1.9f) << what;
            EXPECT_LE(length, 4.1f) << what;
            // The smaller of the two parts must be almost nothing, so the leg runs along x or
            // along z. A leg of (3, 0.02) passes, a diagonal one of (2, 2) does not.
            EXPECT_LT(std::min(std::fabs(leg.x), std::fabs(leg.z)), 0.05f) << what << " walks along a street or a wall";
            // Open ground all the way: clear of everything solid, and a way there on the mesh.
            for (int k = 0; k <= 8; ++k) {
                // Nine points with both ends included. On a leg of 4 m they are half a metre
                // apart.
                engine::Vector3 p = engine::Vector3::lerp(points[0], points[1], k / 8.0f);
                for (const auto& [low, high] : boxes) {
                    float dx = std::max({low.x - p.x, 0.0f, p.x - high.x});
                    float dz = std::max({low.z - p.z, 0.0f, p.z - high.z});
                    ASSERT_GE(std::hypot(dx, dz), 0.5f) << what << " walks into an obstacle";
                }
            }
            // Clear samples alone do not prove that an agent can get there, so the mesh is asked
            // as well. The size is asserted before path.back() is read.
            std::vector<engine::Vector3> path = navigation.findPath(points[0], points[1]);
            ASSERT_GE(path.size(), 2u) << what;
            EXPECT_LT(flatDistance(path.back(), points[1]), 0.05f) << what << " cannot reach the end of its route";
            // Adds up the path corner by corner. For a leg of 3 m the way round must stay under 9
            // m.
            float walked = 0;
            for (std::size_t k = 1; k < path.size(); ++k) walked += flatDistance(path[k - 1], path[k]);
            // The mesh's corridors are not always the straight line, but a patrol is a stroll, not a trek.
            EXPECT_LT(walked, length * 3) << what;
        }
        EXPECT_GE(routes, 8) << "level " << level << ": most of its soldiers walk a patrol";
        walkers += routes;
    }
    // Stricter than the limit per level: eight walkers in each of 150 levels make only 1200, while
    // 1600 needs between ten and eleven on average.
    EXPECT_GE(walkers, 1600);
}

TEST_F(LevelsTest, EveryEnemySpawnIsReachableFromItsLevelsHeroSpawnOnTheWalkableGrid) {
    auto& navigation = world().subsystem<engine::Navigation>();
    std::vector<Level> levels = levelsFromCity();
    ASSERT_EQ(levels.size(), static_cast<std::size_t>(kCampaignLevels));
    for (std::size_t level = 0; level < levels.size(); ++level) {
        const Level& l = levels[level];
        for (std::size_t i = 0; i < l.enemies.size(); ++i) {
            std::string what = "L" + std::to_string(level) + "/E" + std::to_string(i);
            // The path is requested before the mesh is looked at, and built() must hold right
            // after that request. The blocked() checks come before the one on the path's end, so a
            // point inside an obstacle is reported as such.
            std::vector<engine::Vector3> path = navigation.findPath(l.enemies[i], l.hero);
            ASSERT_TRUE(navigation.mesh().built());
            ASSERT_TRUE(navigation.mesh().contains(l.enemies[i])) << what << " is off the grid";
            EXPECT_FALSE(navigation.mesh().blocked(l.enemies[i])) << what;
            EXPECT_FALSE(navigation.mesh().blocked(l.hero)) << "Hero/" << level;
            ASSERT_GE(path.size(), 2u) << what << " has no way to its hero";
            // A blocked end would be moved to the nearest free cell; the way must end at the hero.
            EXPECT_LT(flatDistance(path.back(), l.hero), 1e-3f) << what;
        }
    }
    // One grid served every request: the city does not change under the agents.
    EXPECT_EQ(navigation.builds(), 1);
}

// The committed city and table are the generator's output: an edit by hand, or to
// the script without running it, shows here.
TEST(CityGeneratorTest, TheCommittedCityAndLevelTableAreWhatTheGeneratorWrites) {
    // The directory comes from the build as a macro. The script is found from there by going up
    // two levels, so the test does not depend on the directory it is started in.
    fs::path data = VANTORO_SOURCE_CONTENT_DIR;
    fs::path script = data / ".." / ".." / "tools" / "content" / "make_city.py";
    ASSERT_TRUE(fs::exists(script));
    // The process number keeps test runs going on at the same time from writing into each other's
    // output.
    fs::path out = fs::temp_directory_path() / ("vantoro_city_" + std::to_string(::getpid()));
    fs::create_directories(out);
    // Named strings, because argv below holds pointers into them; they have to stay alive and
    // unmoved until the child has been started.
    std::string scriptArg = script.string(), outArg = out.string();
    // posix_spawnp takes pointers to non-const char, hence the casts on the literals. The list
    // must end with a null pointer.
    std::vector<char*> argv{const_cast<char*>("python3"), scriptArg.data(), const_cast<char*>("--out"), outArg.data(),
                            nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Only standard output is dropped. Standard error stays connected, so a Python traceback still
    // appears next to the failure.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    // Looks python3 up in PATH. The result is an error number, not -1 with errno, and child holds
    // a process number only when the result is zero.
    int spawned = posix_spawnp(&child, "python3", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // GTEST_SKIP returns from the test, so the output directory is removed before it.
    if (spawned != 0) {
        fs::remove_all(out);
        GTEST_SKIP() << "python3 is not installed";
    }
    int status = 0;
    // The child must have ended before its files are read, and waiting also collects its exit
    // status.
    waitpid(child, &status, 0);
    // The exit code means something only for a process that exited by itself, so WIFEXITED is
    // asked first. A script killed by a signal fails here too.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "make_city.py failed";
    // Each file must match byte for byte. The texts are compared inside EXPECT_TRUE, so a mismatch
    // prints the file's name instead of two whole files.
    for (const char* file :
         {"templates/city.json", "levels.json", "templates/car.json", "templates/traffic_car.json",
          "templates/pedestrian_a.json", "templates/pedestrian_b.json", "templates/pedestrian_c.json",
          "templates/prop_bench.json", "templates/prop_bin.json", "templates/prop_hydrant.json",
          "templates/prop_box.json"})
        EXPECT_TRUE(fileText(out / file) == fileText(data / file)) << file << " differs from what make_city.py writes";
    fs::remove_all(out);
}

}  // namespace

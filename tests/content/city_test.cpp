// The city template and the effect templates, built from the real content.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "content/city_assets.h"
#include "content/library.h"
#include "engine/core/asset_table.h"
#include "engine/core/template.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_emitter.h"
#include "tests/support/engine_test.h"

namespace {

// The hit effects carry a game behaviour that is registered elsewhere; while it
// is not, its "unknown component" line is the only error they may cause.
int errorLines(const engine::LogCapture& log) {
    // Looked up on each call, so the allowance ends as soon as the class is registered; from then
    // on the same line counts as an error.
    bool pending = engine::PropertyRegistry::global().findClass("GreenBloodDestroy") == nullptr;
    int n = 0;
    // Each comparison adds 0 or 1. Only an error line with that exact ending is let through, so
    // another unknown component still counts.
    for (const auto& line : log.lines())
        n += line.level == engine::LogLevel::Error &&
             !(pending && line.text.ends_with(": unknown component GreenBloodDestroy"));
    return n;
}

// Gives the failure messages something to show next to a bare count; an empty string means the log
// holds no error line.
std::string firstError(const engine::LogCapture& log) {
    for (const auto& line : log.lines())
        if (line.level == engine::LogLevel::Error) return line.text;
    return {};
}

// Walks depth first and puts a parent before its children, the starting object included. The
// pointers are borrowed from the world and own nothing.
void collect(engine::GameObject& object, std::vector<engine::GameObject*>& out) {
    out.push_back(&object);
    for (engine::Transform* child : object.transform().children()) collect(child->gameObject(), out);
}

// The path is relative to the root, so "Ground" means the root's child of that name. Null means no
// such path, which callers turn into a test failure.
engine::GameObject* child(engine::GameObject& root, std::string_view path) {
    engine::Transform* t = root.transform().find(path);
    return t ? &t->gameObject() : nullptr;
}

class CityTest : public testing_support::EngineTest {
protected:
    // Returns a reference, so there is nothing to hand back when loading fails. The expectation
    // records the loader's message and the throw then ends the test before a null template is
    // dereferenced.
    engine::GameObject& build(const char* name) {
        std::string error;
        auto made = content::loadTemplate(name, error);
        EXPECT_NE(made, nullptr) << error;
        if (!made) throw std::runtime_error(error);
        return engine::instantiate(*made);
    }
    // Flat list of the root and all its descendants, for checks that don't care about depth.
    static std::vector<engine::GameObject*> everything(engine::GameObject& root) {
        std::vector<engine::GameObject*> all;
        collect(root, all);
        return all;
    }
};

// One template to build: the name passed to the loader and the name its root object must carry.
struct EffectCase {
    const char* file;
    const char* root;
    bool selfDestroying;  // carries the behaviour that removes an effect after a while
};

// Runs the same checks over a table of templates: build without errors, find enough visible parts,
// and see that each rendered part has both a mesh and a material.
TEST_F(CityTest, TheCityAndEveryEffectTemplateBuildWithoutErrorsAndEveryShapeHasItsAssets) {
    const EffectCase cases[] = {{"city", "City", false},
                                {"snow_storm", "SnowStorm", false},
                                {"effect_ring", "EffectRing", false},
                                {"hit_green", "HitGreen", true},
                                {"hit_red", "HitRed", true}};
    for (const EffectCase& c : cases) {
        SCOPED_TRACE(c.file);
        // Without this, an error from one template would be counted again for the ones after it.
        log.clear();
        engine::GameObject& root = build(c.file);
        EXPECT_EQ(root.name(), c.root);
        EXPECT_EQ(errorLines(log), 0) << firstError(log);
        int shapes = 0;
        for (engine::GameObject* o : everything(root)) {
            // The hit effects are particle bursts: an emitter shows as much as a shape.
            if (o->getComponent<engine::ParticleEmitter>()) {
                // Counted as visible, then skipped: the mesh and material checks below apply only
                // to objects without an emitter.
                ++shapes;
                continue;
            }
            auto* renderer = o->getComponent<engine::MeshRenderer>();
            if (!renderer) continue;
            ++shapes;
            EXPECT_NE(renderer->sharedMaterial(), nullptr) << engine::objectPath(*o);
            EXPECT_NE(renderer->mesh(), nullptr) << engine::objectPath(*o);
        }
        // Also keeps the loop above from passing vacuously, since a template with no renderers at
        // all would otherwise fail nothing.
        EXPECT_GE(shapes, 2) << "an effect or city nobody can see";
        if (c.selfDestroying) {
            // The class is looked up by name, so this test builds whether or not the behaviour is
            // linked in. If it is registered, the root must carry an instance; if not, the loader
            // must have reported it exactly once.
            const engine::ClassInfo* cls = engine::PropertyRegistry::global().findClass("GreenBloodDestroy");
            if (cls) {
                // Fetching every component by the base type lets the class information pick out
                // the behaviour without its C++ type.
                auto components = root.getComponents<engine::Component>();
                EXPECT_TRUE(std::any_of(components.begin(), components.end(),
                                        [&](engine::Component* k) { return cls->isInstance(*k); }));
            } else {
                EXPECT_EQ(log.count("unknown component GreenBloodDestroy"), 1) << "only on the effect's root";
            }
        }
    }
}

TEST_F(CityTest, TheGroundIsAStaticFloorWithItsTopAtZeroUnderTheWholeStreetGrid) {
    engine::GameObject& city = build("city");
    engine::GameObject* ground = child(city, "Ground");
    ASSERT_NE(ground, nullptr);
    ASSERT_NE(ground->getComponent<engine::BoxCollider>(), nullptr);
    // Searches the children as well, since a rigidbody anywhere on the ground would stop it from
    // being a static floor.
    EXPECT_EQ(ground->getComponentInChildren<engine::Rigidbody>(), nullptr);
    EXPECT_NE(ground->getComponent<engine::MeshRenderer>(), nullptr);
    // Corners and centre of the street grid: rays from above land on the ground, at y = 0.
    for (float x : {-100.0f, 0.0f, 100.0f})
        for (float z : {-100.0f, 0.0f, 100.0f}) {
            engine::RaycastHit hit;
            // The ray starts at height 200 and is 400 long, so it would reach down to -200 and
            // can't stop short of the ground.
            ASSERT_TRUE(engine::Physics::Raycast({x, 200, z}, {0, -1, 0}, hit, 400)) << x << "," << z;
            // The first thing hit must be the ground itself, so these nine points must also be
            // clear of buildings and cover.
            EXPECT_EQ(&hit.collider->gameObject(), ground) << x << "," << z;
            EXPECT_NEAR(hit.point.y, 0.0f, 1e-3f);
        }
}

TEST_F(CityTest, BuildingsAndCoverAreStaticSolidBoxesOfVariedSizeStandingOnTheGround) {
    engine::GameObject& city = build("city");
    // Bounds for one group of boxes: the fewest it may hold and the range its world heights must
    // stay in.
    struct Group {
        const char* path;
        int atLeast;
        float minHeight, maxHeight;
    };
    // The cover range of 0.8 to 1.5 keeps those boxes low, while a building starts at 6.
    for (const Group& g : {Group{"Buildings", 20, 6.0f, 60.0f}, Group{"Cover", 20, 0.8f, 1.5f}}) {
        SCOPED_TRACE(g.path);
        engine::GameObject* group = child(city, g.path);
        ASSERT_NE(group, nullptr);
        EXPECT_GE(group->transform().childCount(), g.atLeast);
        // Sets drop duplicates, so their sizes count distinct values. Sizes are cut to whole units
        // first: heights of 12.2 and 12.9 count once, so tiny differences don't pass as variety.
        std::set<std::pair<int, int>> footprints;
        std::set<int> heights;
        for (engine::Transform* t : group->transform().children()) {
            engine::GameObject& o = t->gameObject();
            auto* box = o.getComponent<engine::BoxCollider>();
            ASSERT_NE(box, nullptr) << o.name();
            EXPECT_FALSE(box->isTrigger()) << o.name();
            // Asks the collider for its body, which must be none if the box is to stay static.
            EXPECT_EQ(box->attachedRigidbody(), nullptr) << o.name();
            ASSERT_NE(o.getComponent<engine::MeshRenderer>(), nullptr) << o.name();
            // The collider size is in local units, so it is multiplied by the world scale on each
            // axis: a local height of 1 at scale 10 gives 10.
            engine::Vector3 scale = t->lossyScale(), local = box->size();
            engine::Vector3 size{scale.x * local.x, scale.y * local.y, scale.z * local.z};
            engine::Vector3 centre = t->position() + box->center();
            // A box of height 10 centred at y = 5 gives 5 - 5 = 0, its underside exactly on the
            // ground; 2 cm of error is allowed either way.
            EXPECT_NEAR(centre.y - size.y / 2, 0.0f, 0.02f) << o.name() << " floats or sinks";
            EXPECT_GE(size.y, g.minHeight) << o.name();
            EXPECT_LE(size.y, g.maxHeight) << o.name();
            footprints.insert({static_cast<int>(size.x), static_cast<int>(size.z)});
            heights.insert(static_cast<int>(size.y));
        }
        // Only the buildings must vary; cover may repeat one size.
        if (std::string(g.path) == "Buildings") {
            EXPECT_GE(footprints.size(), 10u) << "every building the same";
            EXPECT_GE(heights.size(), 10u);
        }
    }
    // Streets and pavements are painted on the ground: nothing to trip over.
    for (const char* path : {"Streets", "Pavements"})
        for (engine::Transform* t : child(city, path)->transform().children())
            EXPECT_EQ(t->gameObject().getComponent<engine::BoxCollider>(), nullptr) << t->gameObject().name();
    EXPECT_GE(child(city, "Streets")->transform().childCount(), 4);
}

TEST_F(CityTest, PaintedLayersThatOverlapLieMillimetresApartAndUnderABlobShadow) {
    // Two painted faces at one height fight in the depth test: the picture flickers between them as the
    // camera moves (a zebra striped with the asphalt under it, a crossing square with both streets' lines).
    constexpr float kApart = 0.002f;    // resolved by the depth test a street's length away
    // Together with the spacing this bounds the painted tops: they must lie above 0 and below 0.03
    // - 0.002 = 0.028.
    constexpr float kBlobLift = 0.03f;  // a character's blob shadow over the ground, which must lie on top
    engine::GameObject& city = build("city");
    // Footprint on the ground plane as an axis-aligned rectangle, plus the height of the top face.
    // The name serves the failure messages.
    struct Layer {
        std::string name;
        float x0, z0, x1, z1, top;
    };
    std::vector<Layer> layers;
    for (const char* path : {"Streets", "Pavements", "Arrows"}) {
        engine::GameObject* group = child(city, path);
        ASSERT_NE(group, nullptr) << path;
        for (engine::Transform* t : group->transform().children()) {
            // Starts inside out, with minima huge and maxima hugely negative, so the first corner
            // replaces every bound.
            Layer l{t->gameObject().name(), 1e9f, 1e9f, -1e9f, -1e9f, -1e9f};
            // Visits the eight corners of a unit cube around the local origin, the extent a scaled
            // box has. Transforming each corner takes in position, rotation and scale, and a
            // turned piece gets the rectangle that encloses it.
            for (float cx : {-0.5f, 0.5f})
                for (float cy : {-0.5f, 0.5f})
                    for (float cz : {-0.5f, 0.5f}) {
                        engine::Vector3 p = t->transformPoint({cx, cy, cz});
                        l.x0 = std::min(l.x0, p.x), l.x1 = std::max(l.x1, p.x);
                        l.z0 = std::min(l.z0, p.z), l.z1 = std::max(l.z1, p.z);
                        l.top = std::max(l.top, p.y);
                    }
            EXPECT_GT(l.top, 0.0f) << l.name << " above the ground";
            EXPECT_LT(l.top, kBlobLift - kApart) << l.name << " hides the shadows of what stands on it";
            layers.push_back(l);
        }
    }
    // Guards the pair loop below, which would prove little over a nearly empty list.
    ASSERT_GT(layers.size(), 100u);
    int overlapping = 0;
    // Starting j after i compares each pair once and never a layer with itself.
    for (std::size_t i = 0; i < layers.size(); ++i)
        for (std::size_t j = i + 1; j < layers.size(); ++j) {
            const Layer &a = layers[i], &b = layers[j];
            // The overlap on an axis is the smaller far edge minus the larger near edge: spans 0
            // to 4 and 3 to 10 give 4 - 3 = 1, while spans that don't meet give a negative number.
            const float dx = std::min(a.x1, b.x1) - std::max(a.x0, b.x0), dz = std::min(a.z1, b.z1) - std::max(a.z0, b.z0);
            // Pieces that merely touch, or overlap by no more than 1 cm on either axis, may share
            // a height.
            if (dx <= 0.01f || dz <= 0.01f) continue;
            ++overlapping;
            EXPECT_GE(std::fabs(a.top - b.top), kApart) << a.name << " and " << b.name << " share a height";
        }
    // The least number of overlaps, 145 in all. If the layout changed so that the pieces no longer
    // crossed, the height check above would have nothing to compare.
    EXPECT_GE(overlapping, 25 + 100 + 20) << "every crossing square, zebra and arrow lies over a street";
}

TEST_F(CityTest, LaneArrowsScrollTheirChevronsUpTheirLane) {
    // ArrowForTurnings moves the picture along its u, the box's local x on its top face; the chevrons
    // point to -u. Each arrow sits on the approach from the south, so -u must be north (+z) along the lane.
    engine::GameObject& city = build("city");
    engine::GameObject* arrows = child(city, "Arrows");
    ASSERT_NE(arrows, nullptr);
    ASSERT_GE(arrows->transform().childCount(), 20);
    for (engine::Transform* t : arrows->transform().children()) {
        // The direction the chevrons face is the negated local x axis in world space, so a wrongly
        // turned arrow shows up here whatever its position.
        const engine::Vector3 chevrons = -t->right();
        // For a unit vector, a z above 0.99 allows about 8 degrees of deviation from north.
        EXPECT_GT(chevrons.z, 0.99f) << t->gameObject().name() << " points " << chevrons.x << ", " << chevrons.z;
        EXPECT_NEAR(t->lossyScale().x, 3.0f, 0.01f) << "its 3 m run up the lane";
    }
}

TEST_F(CityTest, TheStormCarriesATriggerAroundItsShapesAndTheRingLiesFlatAroundItsCentre) {
    engine::GameObject& storm = build("snow_storm");
    // Looked up on the root itself, since the storm's reach is the root's own trigger volume.
    auto* trigger = storm.getComponent<engine::BoxCollider>();
    ASSERT_NE(trigger, nullptr);
    EXPECT_TRUE(trigger->isTrigger());
    EXPECT_EQ(storm.getComponentInChildren<engine::Rigidbody>(), nullptr);
    // The trigger size is a full extent, while the comparisons below measure distance from its
    // centre, hence the half.
    engine::Vector3 half = trigger->size() * 0.5f;
    for (engine::GameObject* o : everything(storm)) {
        if (!o->getComponent<engine::MeshRenderer>()) continue;
        // Tests the centre of each rendered object, not its edges, so a shape may stick out of the
        // trigger as long as its middle is inside.
        engine::Vector3 p = o->transform().position() - trigger->center();
        EXPECT_LE(std::fabs(p.x), half.x) << o->name() << " is outside what the storm reaches";
        EXPECT_LE(std::fabs(p.y), half.y) << o->name();
        EXPECT_LE(std::fabs(p.z), half.z) << o->name();
    }

    engine::GameObject& ring = build("effect_ring");
    int segments = 0;
    // Negative means no segment measured yet. The first child sets the radius and every later one
    // must match it within 2 cm.
    float radius = -1;
    for (engine::Transform* t : ring.transform().children()) {
        engine::Vector3 p = t->position();
        EXPECT_LT(std::fabs(p.y), 0.2f) << t->gameObject().name();
        EXPECT_LT(t->lossyScale().y, 0.2f) << t->gameObject().name();
        float r = std::hypot(p.x, p.z);
        if (radius < 0) radius = r;
        EXPECT_NEAR(r, radius, 0.02f) << t->gameObject().name();
        ++segments;
    }
    EXPECT_GE(segments, 8);
    // A ring without children leaves the radius at -1 and fails here as well as on the segment
    // count.
    EXPECT_GT(radius, 0.5f);
}

TEST_F(CityTest, LoadingContentRegistersTheHazardAndCityMaterialsAsSharedAssets) {
    // Even after the table was emptied (a test, a reload), the next load fills it again.
    engine::AssetTable::global().clear();
    build("city");
    EXPECT_EQ(errorLines(log), 0) << firstError(log);
    std::set<std::string> names;
    // Each listed name must resolve to a loaded asset that carries the same name, so a material
    // registered under the wrong key is caught.
    for (const std::string& name : content::cityMaterialNames()) {
        auto material = engine::AssetTable::global().find<engine::Material>(name);
        ASSERT_NE(material, nullptr) << name;
        EXPECT_EQ(material->name(), name);
        names.insert(name);
    }
    // Ties the list to names that must be in it; a list that came back empty would pass the loop
    // above.
    for (const char* name : {"GroundMaterial", "BuildingMaterial", "StreetMaterial"}) EXPECT_TRUE(names.count(name)) << name;
    // The three hazards must be told apart on an enemy at a glance.
    std::vector<engine::Color> hazards;
    for (const char* name : {"IceMaterial", "BlackholeMaterial", "fireMaterial"}) {
        auto material = engine::AssetTable::global().find<engine::Material>(name);
        ASSERT_NE(material, nullptr) << name;
        hazards.push_back(material->color());
    }
    for (std::size_t i = 0; i < hazards.size(); ++i)
        for (std::size_t j = i + 1; j < hazards.size(); ++j) {
            engine::Color a = hazards[i], b = hazards[j];
            // Adds up the channel differences and ignores alpha: pure red against pure blue gives
            // 1 + 0 + 1 = 2, whereas two shades 0.1 apart in each channel give 0.3 and fail.
            EXPECT_GT(std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b), 0.5f) << i << " vs " << j;
        }
}

}  // namespace

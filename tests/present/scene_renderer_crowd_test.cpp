// The shipped characters as the renderer draws them: the main scene's city,
// the eight pedestrian looks and the soldiers from their own templates, near,
// across the street and in the haze. Ten times the people cost no more draw
// calls (each mesh is one instanced call per level of detail), people in the
// distance and on the minimap are drawn from their coarse copies, and each
// character's gun rides in its mesh's batch instead of a call of its own. Low
// quality draws the same crowd coarser and stops at a nearer horizon.

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "content/library.h"
#include "content/scenes.h"
#include "engine/core/game_object.h"
#include "engine/core/template.h"
#include "engine/render/camera.h"
#include "engine/render/render_quality.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "tests/present/picture.h"

namespace {

using engine::GameObject;
using engine::Vector3;

constexpr std::array<const char*, 9> kCharacters{"pedestrian_a", "pedestrian_b", "pedestrian_c",
                                                 "pedestrian_d", "pedestrian_e", "pedestrian_f",
                                                 "pedestrian_g", "pedestrian_h", "enemy"};

class CrowdDrawingTest : public picture_support::PictureTest {
protected:
    void SetUp() override {
        PictureTest::SetUp();
        if (IsSkipped()) return;
        world().scenes().setBuildList(content::buildList());
        world().scenes().loadSceneNow(1);
        // Eye height in the street, looking down it; nothing has run a frame, so nothing moves it.
        m_camera = world().find("Main Camera");
        ASSERT_NE(m_camera, nullptr);
        m_camera->transform().setPosition({0, 1.7f, -10});
        m_camera->transform().setRotation(engine::Quaternion::lookRotation({0, 0, 1}));
    }

    /// `count` characters in turn from the shipped templates, a third each at 5, 20 and 60 m
    /// ahead of the camera, spread across the view.
    void addCharacters(int count) {
        for (int i = 0; i < count; ++i) {
            std::string error;
            auto from = content::loadTemplate(kCharacters[static_cast<std::size_t>(i) % kCharacters.size()], error);
            ASSERT_TRUE(from) << error;
            GameObject& person = engine::instantiate(*from);
            const float ahead = std::array{5.0f, 20.0f, 60.0f}[static_cast<std::size_t>(i) % 3];
            const float across = (static_cast<float>(i % 11) - 5) * 0.1f * ahead;
            person.transform().setPosition({across, 0, -10 + ahead});
        }
    }

    GameObject* m_camera = nullptr;
};

TEST_F(CrowdDrawingTest, TenTimesThePeopleAreTheSameDrawCalls) {
    render();
    const present::SceneStats empty = lastStats;

    addCharacters(20);
    render();
    const present::SceneStats few = lastStats;
    ASSERT_GT(few.instances, empty.instances + 20) << "every character and gun is collected";
    EXPECT_GT(few.drawCalls, empty.drawCalls);
    EXPECT_GT(few.coarse, 0) << "the people in the haze are drawn from coarse copies";

    addCharacters(180);
    render();
    const present::SceneStats many = lastStats;
    EXPECT_GE(many.instances, few.instances + 180);
    EXPECT_EQ(many.drawCalls, few.drawCalls) << "200 characters draw in the calls 20 did";
    // The city's lamps are coarse copies too: count only what the people added.
    EXPECT_GT(many.coarse - empty.coarse, (few.coarse - empty.coarse) * 5);
    // Most of the crowd stands across the street or in the haze: far fewer triangles than
    // two hundred full figures.
    const long long people = many.triangles - empty.triangles;
    EXPECT_LT(people, 200LL * 2000 / 2) << people << " triangles for 200 characters";
}

TEST_F(CrowdDrawingTest, LowQualityDrawsTheCrowdCoarserAndToANearerHorizon) {
    addCharacters(60);
    // Far down the street, past where low quality's fog ends.
    std::string error;
    auto soldier = content::loadTemplate("enemy", error);
    ASSERT_TRUE(soldier) << error;
    engine::instantiate(*soldier).transform().setPosition({0, 0, 190});
    present::SceneStats at[3];
    for (engine::Quality q : {engine::Quality::Low, engine::Quality::Medium, engine::Quality::High}) {
        engine::applyQuality(world(), q);
        render();
        at[static_cast<int>(q)] = lastStats;
    }
    const auto& low = at[0];
    const auto& medium = at[1];
    EXPECT_EQ(medium.coarse, at[2].coarse) << "medium and high keep the same detail";
    EXPECT_EQ(medium.triangles, at[2].triangles);
    EXPECT_GT(low.coarse, medium.coarse);
    EXPECT_LT(low.triangles, medium.triangles * 3 / 4);
    EXPECT_GT(low.culled, medium.culled) << "the soldier at 200 m and his rifle are past low's horizon";
    EXPECT_LE(low.drawCalls, medium.drawCalls);
}

TEST_F(CrowdDrawingTest, TheMinimapDrawsThePeopleFromTheirCoarsestCopies) {
    GameObject* map = nullptr;  // inactive until a mission starts, so not found by path
    for (const auto& o : world().objects())
        if (o->name() == "Minimap Camera") map = o.get();
    ASSERT_NE(map, nullptr);
    map->setActive(true);
    map->transform().setPosition({0, 50, 10});
    // Only the map may see them: the street camera looks away.
    m_camera->transform().setRotation(engine::Quaternion::lookRotation({0, 0, -1}));
    render();
    const present::SceneStats cityOnly = lastStats;
    addCharacters(60);
    render();
    const present::SceneStats withPeople = lastStats;
    EXPECT_GE(withPeople.coarse, 60) << "people a few pixels across on the map are coarse";
    // The coarsest copy of a figure is a few hundred triangles at most.
    const long long people = withPeople.triangles - cityOnly.triangles;
    EXPECT_LT(people, 60LL * 300) << people << " triangles for 60 characters seen from above";
}

}  // namespace

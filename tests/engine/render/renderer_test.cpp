// Renderers: shared materials, the renderer's own copy, and the live list
// present/ draws from.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/primitive_meshes.h"
#include "engine/render/render_scene.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "tests/support/engine_test.h"

namespace {

using engine::GameObject;
using engine::Material;
using engine::MeshRenderer;
using engine::Vector2;

// Covers how renderers share materials, how they get a private copy, and when they appear in the
// scene's drawing list. Materials are held as shared pointers to const; asking a renderer for a
// writable one makes a copy and puts it in the slot, so later reads of the shared material return
// that copy. The helpers make a renderer with the common "Road" material and look one up in the
// list. Destruction takes effect at the next step, so tests that destroy something step before
// checking.
class RendererTest : public testing_support::EngineTest {
protected:
    std::shared_ptr<const Material> shared = std::make_shared<const Material>("Road");
    std::shared_ptr<const Material> fire = std::make_shared<const Material>("Fire");

    MeshRenderer& renderer(const char* name) {
        auto& r = GameObject::create(name).addComponent<MeshRenderer>();
        r.setSharedMaterial(shared);
        return r;
    }
    // Looks for the renderer by address and reads nothing from it. A world that has no render
    // scene yet counts as "not listed".
    bool listed(const engine::Renderer& r) {
        auto* scene = world().findSubsystem<engine::RenderScene>();
        if (!scene) return false;
        auto all = scene->renderers();
        return std::find(all.begin(), all.end(), &r) != all.end();
    }
};

TEST_F(RendererTest, MaterialMakesOneOwnCopyAndLeavesTheSharedOneAlone) {
    auto& a = renderer("a");
    auto& b = renderer("b");

    // The first call makes the copy and stores it in slot 0; later calls return the same object,
    // which is why holding the reference works.
    Material& own = a.material();
    own.setMainTextureOffset({6, 1});
    EXPECT_EQ(&a.material(), &own) << "the copy is made once";
    EXPECT_EQ(a.material().mainTextureOffset(), (Vector2{6, 1}));
    EXPECT_EQ(a.material().name(), "Road (Instance)");
    EXPECT_TRUE(a.hasOwnMaterial());
    EXPECT_EQ(a.sharedMaterial().get(), &own) << "the copy is now the renderer's first material";

    EXPECT_EQ(shared->mainTextureOffset(), (Vector2{0, 0})) << "the asset is untouched";
    EXPECT_EQ(b.sharedMaterial(), shared) << "other renderers keep the asset";
    EXPECT_FALSE(b.hasOwnMaterial());
}

TEST_F(RendererTest, AnotherFirstMaterialReplacesTheOwnCopy) {
    auto& r = renderer("prop");
    auto second = std::make_shared<const Material>("Trim");
    r.setSharedMaterials({shared, second});
    // Gives the renderer a changed copy of "Road", so that the replacement below has something to
    // discard.
    r.material().setMainTextureOffset({1, 1});

    r.setSharedMaterial(fire);
    EXPECT_EQ(r.sharedMaterial(), fire);
    EXPECT_FALSE(r.hasOwnMaterial());
    ASSERT_EQ(r.sharedMaterials().size(), 2u);
    EXPECT_EQ(r.sharedMaterials()[1], second) << "only the first slot is replaced";

    Material& copy = r.material();
    EXPECT_EQ(copy.name(), "Fire (Instance)") << "the next copy is of the new material";
    // The offset (1, 1) belonged to the discarded copy; the new one starts from "Fire" as it
    // stands.
    EXPECT_EQ(copy.mainTextureOffset(), (Vector2{0, 0}));
}

TEST_F(RendererTest, MaterialsCopiesEverySlotOnce) {
    auto& r = renderer("car");
    r.setSharedMaterials({shared, fire});
    auto copies = r.materials();
    ASSERT_EQ(copies.size(), 2u);
    // The list call and the single call share slot 0's copy and don't make two.
    EXPECT_EQ(copies[0], &r.material());
    EXPECT_EQ(copies[1]->name(), "Fire (Instance)");
    // Compares pointers: a second call hands out the same copies.
    EXPECT_EQ(r.materials(), copies);
}

TEST_F(RendererTest, ARendererWithoutMaterialsGetsADefaultCopy) {
    auto& r = GameObject::create("bare").addComponent<MeshRenderer>();
    EXPECT_EQ(r.sharedMaterial(), nullptr);
    // Checked before material() is called, because that call fills the empty slot with a default.
    // The list call adds nothing to a renderer without materials.
    EXPECT_TRUE(r.materials().empty());
    r.material().setColor(engine::Color::black());
    EXPECT_EQ(r.sharedMaterial()->color(), engine::Color::black());
}

TEST_F(RendererTest, OnlyLiveRenderersAreListedForDrawing) {
    auto& a = renderer("a");
    auto& b = renderer("b");
    auto& hiddenParent = GameObject::create("parent");
    auto& c = GameObject::create("c", &hiddenParent.transform()).addComponent<engine::SkinnedMeshRenderer>();
    EXPECT_TRUE(listed(a) && listed(b) && listed(c));

    b.setEnabled(false);
    // Renderer c itself stays enabled; it drops out because its parent is inactive.
    hiddenParent.setActive(false);
    EXPECT_FALSE(listed(b)) << "a disabled renderer is not drawn";
    EXPECT_FALSE(listed(c)) << "nor one on an inactive object";
    EXPECT_TRUE(listed(a));

    a.gameObject().destroy();
    step();
    EXPECT_FALSE(listed(a)) << "a removed renderer is gone";
    b.setEnabled(true);
    hiddenParent.setActive(true);
    auto all = world().subsystem<engine::RenderScene>().renderers();
    // Order counts in this comparison. b comes before c both in order of creation and in the order
    // they were switched back on.
    EXPECT_EQ(all, (std::vector<engine::Renderer*>{&b, &c}));
}

TEST_F(RendererTest, MeshRendererDrawsTheFiltersMesh) {
    auto& o = GameObject::create("crate");
    auto& r = o.addComponent<MeshRenderer>();
    EXPECT_EQ(r.mesh(), nullptr);
    auto box = engine::primitives::box();
    // The filter arrives after the renderer, so the mesh can't have been fixed when the renderer
    // was added.
    auto& filter = o.addComponent<engine::MeshFilter>(box);
    EXPECT_EQ(r.mesh(), box);
    auto ball = engine::primitives::sphere();
    filter.sharedMesh = ball;
    EXPECT_EQ(r.mesh(), ball) << "the filter's mesh now, not the one it had";
    // A filter that goes takes its mesh with it; a new one brings its own.
    filter.destroy();
    // The destroyed filter goes away in this step, and the renderer must then report no mesh.
    step();
    EXPECT_EQ(r.mesh(), nullptr);
    o.addComponent<engine::MeshFilter>(box);
    EXPECT_EQ(r.mesh(), box);
}

TEST_F(RendererTest, SkinnedBonesReadAbsentOnceDestroyed) {
    auto& body = GameObject::create("body");
    auto& arm = GameObject::create("arm", &body.transform());
    auto& skin = body.addComponent<engine::SkinnedMeshRenderer>();
    skin.rootBone = &body.transform();
    skin.bones = {&body.transform(), &arm.transform()};
    arm.destroy();
    step();
    // The bone list keeps its slot and the entry reads as null, so the indices of other bones
    // don't shift.
    EXPECT_EQ(skin.bones[1].get(), nullptr);
    EXPECT_EQ(skin.rootBone.get(), &body.transform());
}

}  // namespace

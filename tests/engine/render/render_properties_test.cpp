// Rendering components by name: scenes and the scenario driver set
// their fields through the registry, and bad values are refused with a reason.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/property_registry.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/primitive_meshes.h"
#include "engine/ui/rect_transform.h"
#include "tests/support/engine_test.h"

namespace {

using engine::GameObject;
using engine::PropertyRegistry;

// Creates components by class name and sets their fields from text, the way a scene file would,
// then checks the typed getters and the text read back. The registry and the asset table are
// process-wide, so assets a test adds must be removed when it ends. Asset fields are resolved by
// looking up a name in the table, which means assets go in before the fields that mention them.
// The failing calls leave their reason in the fixture's one `error` string, which the tests search
// for a telling fragment.
class RenderPropertiesTest : public testing_support::EngineTest {
protected:
    PropertyRegistry& registry = PropertyRegistry::global();
    engine::AssetTable& assets = engine::AssetTable::global();
    std::string error;

    // The table outlives the fixture; without this, names added by one test would still resolve in
    // the next.
    ~RenderPropertiesTest() override { assets.clear(); }

    // Uses EXPECT because ASSERT can't be used in a function that returns a value. The cast to a
    // reference throws std::bad_cast if the registry made some other type under that name.
    template <class T>
    T& create(GameObject& object, const char* cls) {
        engine::Component* c = registry.create(object, cls, error);
        EXPECT_NE(c, nullptr) << cls << ": " << error;
        return dynamic_cast<T&>(*c);
    }
    // Reads a field through the registry and formats it, so a test can compare it with the text
    // form that setText accepts.
    std::string text(const engine::Component& c, const char* field) {
        engine::Value v;
        EXPECT_TRUE(registry.get(c, field, v, error)) << field << ": " << error;
        return engine::formatValue(v);
    }
};

TEST_F(RenderPropertiesTest, RenderersTakeMaterialsAndMeshesByName) {
    auto fire = std::make_shared<const engine::Material>("fire");
    auto ice = std::make_shared<const engine::Material>("ice");
    // The table key and the material's own name differ on purpose here: "fireMaterial" is what
    // text refers to, "fire" is the name inside the material.
    assets.add<engine::Material>("fireMaterial", fire);
    assets.add<engine::Material>("IceMaterial", ice);
    assets.add<engine::Mesh>("crate", engine::primitives::box());

    GameObject& prop = GameObject::create("Props");
    auto& filter = create<engine::MeshFilter>(prop, "MeshFilter");
    auto& renderer = create<engine::MeshRenderer>(prop, "MeshRenderer");
    ASSERT_TRUE(registry.setText(filter, "sharedMesh", "crate", error)) << error;
    ASSERT_TRUE(registry.setText(renderer, "sharedMaterials", "[fireMaterial, IceMaterial]", error)) << error;
    // The mesh was set on the filter, and the renderer finds it there because both sit on the same
    // object.
    EXPECT_EQ(renderer.mesh(), assets.find<engine::Mesh>("crate"));
    EXPECT_EQ(renderer.sharedMaterial(), fire);
    EXPECT_EQ(renderer.sharedMaterials()[1], ice);
    // Reading back gives the table's keys, in slot order, and not the materials' own names.
    EXPECT_EQ(text(renderer, "sharedMaterials"), "[fireMaterial, IceMaterial]");
    ASSERT_TRUE(registry.setText(renderer, "enabled", "false", error)) << error;
    EXPECT_FALSE(renderer.enabled());

    // An unknown name refuses the whole list, and the reason repeats the name that wasn't found.
    EXPECT_FALSE(registry.setText(renderer, "sharedMaterials", "[lava]", error));
    EXPECT_NE(error.find("lava"), std::string::npos) << error;
    EXPECT_EQ(renderer.sharedMaterial(), fire) << "a refused value changes nothing";
}

TEST_F(RenderPropertiesTest, CameraFieldsAreCheckedAndItsRectIsARecord) {
    GameObject& o = GameObject::create("minimap");
    auto& camera = create<engine::Camera>(o, "Camera");
    ASSERT_TRUE(registry.setText(camera, "rect", "{x: 0.75, y: 0.7, width: 0.25, height: 0.3}", error)) << error;
    EXPECT_EQ(camera.rect(), (engine::Rect{0.75f, 0.7f, 0.25f, 0.3f}));
    ASSERT_TRUE(registry.setText(camera, "orthographic", "true", error)) << error;
    // This also sets up the cases below: a near plane of 300 is out of range because the far plane
    // is now 200.
    ASSERT_TRUE(registry.setText(camera, "farClipPlane", "200", error)) << error;
    EXPECT_EQ(camera.farClipPlane(), 200);

    struct Bad {
        const char* field;
        const char* text;
        // A fragment that must appear somewhere in the error, not the full message.
        const char* reason;
    };
    // The planes are checked against each other's current value: near 300 is not below far 200,
    // and far 0.1 is not beyond near 0.3. The last case has a good x and a bad y, and the error
    // has to mention y.
    for (const Bad& b : {Bad{"fieldOfView", "nan", "fieldOfView"}, Bad{"nearClipPlane", "0", "above 0"},
                         Bad{"nearClipPlane", "300", "below the far plane"}, Bad{"farClipPlane", "0.1", "beyond the near"},
                         Bad{"rect", "{x: 1, y: red}", "y"}}) {
        EXPECT_FALSE(registry.setText(camera, b.field, b.text, error)) << b.field << " " << b.text;
        EXPECT_NE(error.find(b.reason), std::string::npos) << b.field << ": " << error;
    }
    // Neither field was set successfully in this test, so these are the defaults, still in place
    // after the refused values.
    EXPECT_EQ(camera.nearClipPlane(), 0.3f);
    EXPECT_EQ(camera.fieldOfView(), 60);
}

TEST_F(RenderPropertiesTest, LightsAndRectLayoutByName) {
    GameObject& lamp = GameObject::create("lamp");
    auto& light = create<engine::Light>(lamp, "Light");
    // Enum fields take the enumerator's name as text.
    ASSERT_TRUE(registry.setText(light, "type", "Point", error)) << error;
    EXPECT_EQ(light.type, engine::Light::Type::Point);
    EXPECT_FALSE(registry.setText(light, "range", "-1", error));

    GameObject& bar = engine::createUIObject("bar");
    // The downcast relies on createUIObject giving the object a RectTransform in place of a plain
    // transform.
    auto& rect = static_cast<engine::RectTransform&>(bar.transform());
    ASSERT_TRUE(registry.setText(rect, "anchorMin", "(0, 0.5)", error)) << error;
    ASSERT_TRUE(registry.setText(rect, "anchorMax", "(1, 0.5)", error)) << error;
    ASSERT_TRUE(registry.setText(rect, "pivot", "(0, 1)", error)) << error;
    EXPECT_EQ(rect.anchorMax(), (engine::Vector2{1, 0.5f}));
    // Whole numbers are printed without a decimal point, so this text matches what was set.
    EXPECT_EQ(text(rect, "pivot"), "(0, 1)");
}

}  // namespace

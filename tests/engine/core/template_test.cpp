/*
 * Packs small object trees in memory, instantiates them and checks the live copies. A Turret
 * behaviour is registered by name at start-up; field() and object() then look up its fields and
 * assemble packed trees, which become templates. Instantiating one creates the objects, fills in
 * plain fields, turns path strings into references inside the same copy and only then wakes it.
 * Turret notes in Awake what was already set, which is how the tests see that order.
 */
#include "engine/core/template.h"

#include <gtest/gtest.h>

#include "engine/ui/image.h"
#include "tests/support/engine_test.h"

namespace {

// Records what it saw when it woke, so tests see fields set before Awake.
class Turret : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> muzzle;
    engine::Ref<engine::Image> sight;
    int ammo = 0;
    // -1 means Awake has not run; 0 could be mistaken for an ammo field left at its default.
    int ammoAtAwake = -1;
    bool muzzleAtAwake = false;
    void Awake() override {
        ammoAtAwake = ammo;
        muzzleAtAwake = static_cast<bool>(muzzle);
    }
};

// A namespace-scope constant, so its initialiser registers Turret at start-up, before a test calls
// field() or findClass. Templates and error lines use the names given here, not the C++ ones.
const bool kRegistered = [] {
    engine::PropertyRegistry::global()
        .add<Turret>("TemplateTestTurret", "Behaviour")
        .field("muzzle", &Turret::muzzle)
        .field("sight", &Turret::sight)
        .field("ammo", &Turret::ammo);
    return true;
}();

// Turns a neutral value into the field's own type, for example 30 into the int ammo. The class and
// field must be registered, since both lookups are dereferenced directly. A failed conversion
// fails the test but still returns the field.
engine::PackedField field(const char* cls, const char* name, engine::Value neutral) {
    auto& r = engine::PropertyRegistry::global();
    engine::PackedField f;
    f.field = r.findField(*r.findClass(cls), name);
    std::string error;
    EXPECT_TRUE(engine::convertValue(f.field->type, neutral, f.value, error)) << error;
    f.hasReference = engine::holdsReference(f.field->type);
    return f;
}

engine::PackedObject object(std::string name) {
    engine::PackedObject o;
    o.name = std::move(name);
    return o;
}

// Turret (references written before the objects they name exist)
//   Body / Muzzle
//   Sight (Image)
std::shared_ptr<const engine::Template> turretTemplate(const char* muzzlePath = "Turret/Body/Muzzle") {
    // Stored paths start with the root's own name: the muzzle is "Turret/Body/Muzzle" here, though
    // a search from the copy's transform uses "Body/Muzzle".
    engine::PackedObject root = object("Turret");
    root.position = {1, 2, 3};
    root.rotation = engine::Quaternion::euler({0, 90, 0});
    root.components.push_back({engine::PropertyRegistry::global().findClass("TemplateTestTurret"),
                               {field("TemplateTestTurret", "muzzle", muzzlePath),
                                field("TemplateTestTurret", "sight", "Turret/Sight"),
                                field("TemplateTestTurret", "ammo", 30)}});
    engine::PackedObject body = object("Body");
    // Children go in before their parent is moved into root, because a moved-from object can no
    // longer be relied on for its contents.
    body.children.push_back(object("Muzzle"));
    engine::PackedObject sight = object("Sight");
    sight.components.push_back({engine::PropertyRegistry::global().findClass("Image"), {}});
    root.children.push_back(std::move(body));
    root.children.push_back(std::move(sight));
    return std::make_shared<const engine::Template>("Turret", engine::PackedTree{"turret.json", {std::move(root)}});
}

class TemplateTest : public testing_support::EngineTest {};

TEST_F(TemplateTest, EachCopyIsItsOwnTreeAtTheRootWithTheTemplatesPlacement) {
    auto turret = turretTemplate();
    engine::GameObject& a = engine::instantiate(*turret);
    engine::GameObject& b = engine::instantiate(*turret);
    a.transform().setPosition({10, 0, 0});  // moved after instantiation, as game code does

    EXPECT_EQ(a.transform().parent(), nullptr);
    EXPECT_NE(&a, &b);
    // Moving a must change neither the template nor b, which keeps the packed (1, 2, 3).
    EXPECT_EQ(b.transform().localPosition(), (engine::Vector3{1, 2, 3}));
    EXPECT_NEAR(b.transform().eulerAngles().y, 90, 1e-3);
    for (engine::GameObject* copy : {&a, &b}) {
        auto* t = copy->getComponent<Turret>();
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->muzzle.get(), &copy->transform().find("Body/Muzzle")->gameObject()) << "points into its own copy";
        EXPECT_EQ(t->sight.get(), copy->transform().find("Sight")->gameObject().getComponent<engine::Image>());
        // Fields and references are in place before the copy wakes.
        EXPECT_EQ(t->ammoAtAwake, 30);
        EXPECT_TRUE(t->muzzleAtAwake);
    }
    EXPECT_EQ(log.lines().size(), 0u);
}

TEST_F(TemplateTest, ATemplateMayPlaceTemplatesAndRenameThem) {
    auto turret = turretTemplate();
    engine::PackedObject placed;
    placed.instanceOf = turret;
    placed.name = "LeftTurret";
    // The two flags say which placed values replace the template's own: the copy is found as
    // LeftTurret and sits at (-5, 0, 0), not (1, 2, 3).
    placed.overridesName = true;
    placed.position = {-5, 0, 0};
    placed.overridesTransform = true;
    engine::PackedObject root = object("Tower");
    root.children.push_back(std::move(placed));
    engine::Template tower("Tower", engine::PackedTree{"tower.json", {std::move(root)}});

    engine::GameObject& made = engine::instantiate(tower);
    engine::Transform* left = made.transform().find("LeftTurret");
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->localPosition(), (engine::Vector3{-5, 0, 0}));
    auto* t = left->gameObject().getComponent<Turret>();
    ASSERT_NE(t, nullptr);
    // The stored path still begins with "Turret" although this copy is called LeftTurret, so a
    // rename must not break its lookup.
    EXPECT_EQ(t->muzzle.get(), &left->find("Body/Muzzle")->gameObject()) << "paths of the inner template stay its own";
}

TEST_F(TemplateTest, APathThatNamesNothingIsAnErrorLineAndTheRestIsBuilt) {
    auto broken = turretTemplate("Turret/Body/Nozzle");
    engine::GameObject& made = engine::instantiate(*broken);
    auto* t = made.getComponent<Turret>();
    ASSERT_NE(t, nullptr);
    EXPECT_FALSE(t->muzzle);
    EXPECT_TRUE(t->sight) << "the other fields are still set";
    ASSERT_EQ(log.lines().size(), 1u);
    // The line names the source given to PackedTree, the object, the class and field, and the path
    // that failed.
    EXPECT_EQ(log.lines()[0].text, "turret.json: Turret: TemplateTestTurret.muzzle names nothing: Turret/Body/Nozzle");
}

TEST_F(TemplateTest, AnInactiveObjectInATemplateStaysAsleepUntilActivated) {
    engine::PackedObject root = object("Crate");
    root.active = false;
    root.components.push_back({engine::PropertyRegistry::global().findClass("TemplateTestTurret"),
                               {field("TemplateTestTurret", "ammo", 5)}});
    engine::Template crate("Crate", engine::PackedTree{"crate.json", {std::move(root)}});
    engine::GameObject& made = engine::instantiate(crate);
    auto* t = made.getComponent<Turret>();
    EXPECT_FALSE(made.activeSelf());
    // The component exists but is still asleep. Activation then runs Awake, which reads 5 because
    // the field was set at instantiation.
    EXPECT_EQ(t->ammoAtAwake, -1);
    made.setActive(true);
    EXPECT_EQ(t->ammoAtAwake, 5);
}

}  // namespace

/*
 * Checks reading and writing component fields by name and as text. Two small behaviours are
 * registered next to the engine's own classes when the program starts, and the tests then go
 * through the one global registry. Text is parsed into the field's type and written to the live
 * component or static, and reading formats the value back, so many cases compare the input with
 * the normalised form. A refused write must return false with a reason. Since the registry, asset
 * table and static fields are shared by the whole process, a test that changes them can affect
 * later ones.
 */
#include "engine/core/property_registry.h"

#include <gtest/gtest.h>

#include "engine/render/sprite.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "tests/support/engine_test.h"

namespace {

// A behaviour of the kinds game classes declare: references, lists, statics.
class Holder : public engine::Behaviour {
public:
    static inline engine::Static<std::string> banner{"yes"};
    static inline engine::Static<std::vector<std::string>> sdks{std::vector<std::string>{"U"}};
    static inline engine::Static<std::vector<int>> levels{};
    static inline engine::Static<int> counter{0};
    static inline engine::Static<std::shared_ptr<engine::Sprite>> picture{};
    // The two references differ in kind. One to a component is shown with its class, as in
    // "Canvas/Bar:Image", while one to an object is shown as the path alone.
    engine::Ref<engine::Image> filler;
    engine::Ref<engine::GameObject> other;
    // The empty body is enough: the button tests only need an operation by this name to bind to.
    void Show() {}
    std::span<const engine::Operation> operations() const override {
        static const engine::Operation ops[] = {engine::op<&Holder::Show>("Show")};
        return ops;
    }
};

// The initial values matter, because the dump test expects them as text without setting them
// first.
class Spinner : public engine::Behaviour {
public:
    float speed = 200;
    float openSpeed = 0.005f;
    engine::Ref<engine::Image> image;
};

// Registration happens in the initialiser of a namespace-scope constant, so it runs before main
// and both classes are known when the first test starts. The bool exists only to give the lambda
// something to initialise.
const bool kRegistered = [] {
    auto& r = engine::PropertyRegistry::global();
    r.add<Holder>("Holder", "Behaviour")
        .field("filler", &Holder::filler)
        .field("other", &Holder::other)
        .staticField("banner", Holder::banner)
        .staticField("sdks", Holder::sdks)
        .staticField("levels", Holder::levels)
        .staticField("counter", Holder::counter)
        .staticField("picture", Holder::picture);
    r.add<Spinner>("Spinner", "Behaviour")
        .field("speed", &Spinner::speed)
        .field("openSpeed", &Spinner::openSpeed)
        .field("image", &Spinner::image);
    return true;
}();

using engine::PropertyRegistry;
using engine::Value;

class PropertyRegistryTest : public testing_support::EngineTest {
protected:
    PropertyRegistry& registry = PropertyRegistry::global();

    // Reads a field and returns its text form. A failed read marks the test failed with the
    // registry's reason but does not stop it, so the caller's comparison still runs.
    std::string text(const engine::Component& c, std::string_view field) {
        Value v;
        std::string error;
        EXPECT_TRUE(registry.get(c, field, v, error)) << error;
        return engine::formatValue(v);
    }
    // For writes that are expected to succeed. Tests of refused input call the registry directly,
    // so that they can look at the error.
    void setText(engine::Component& c, std::string_view field, std::string_view value) {
        std::string error;
        EXPECT_TRUE(registry.setText(c, field, value, error)) << field << ": " << error;
    }
};

TEST_F(PropertyRegistryTest, ClassesKnowTheirBasesFactoriesAndInheritedFields) {
    const engine::ClassInfo* image = registry.findClass("Image");
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(registry.derivesFrom(*image, "Behaviour"));
    std::vector<std::string> names;
    for (const auto* f : registry.fields(*image)) names.push_back(f->name);
    // The comparison includes the order, from enabled first to fillAmount last, so reordering the
    // registrations would fail here.
    EXPECT_EQ(names, (std::vector<std::string>{"enabled", "color", "type", "sprite", "preserveAspect", "fillAmount"}));

    engine::GameObject& object = engine::createUIObject("Panel");
    std::string error;
    engine::Component* created = registry.create(object, "Spinner", error);
    ASSERT_NE(created, nullptr) << error;
    // create attaches the new component to the object as well as returning it.
    EXPECT_EQ(object.getComponent<Spinner>(), created);
    // created is only a Component pointer, so classOf has to find the class from the object behind
    // it.
    EXPECT_EQ(registry.classOf(*created)->name, "Spinner");
    // An object made by createUIObject has a RectTransform, and classOf names that class rather
    // than the Transform base.
    EXPECT_EQ(registry.classOf(object.transform())->name, "RectTransform");

    // Bases and transforms are not made by name; unknown classes are a reason, not a crash.
    for (const char* bad : {"Transform", "Graphic", "Behaviour", "NoSuchClass", ""}) {
        error.clear();
        EXPECT_EQ(registry.create(object, bad, error), nullptr) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
}

TEST_F(PropertyRegistryTest, EveryFieldKindRoundTripsThroughItsTextForm) {
    engine::GameObject& canvas = engine::createUIObject("Canvas");
    // Making Bar a child of Canvas's transform is what lets the path "Canvas/Bar" find it.
    engine::GameObject& bar = engine::createUIObject("Bar", &canvas.transform());
    auto& image = bar.addComponent<engine::Image>();
    auto& label = bar.addComponent<engine::Text>();
    auto& screen = canvas.addComponent<Holder>();

    struct Case {
        engine::Component* component;
        const char* field;
        const char* input;
        const char* shown;
    };
    // Input and shown text differ where reading normalises. Three colour numbers without brackets
    // gain an alpha of 1, "600, 24" gains brackets, and a path given to an Image reference comes
    // back with ":Image" added.
    const Case cases[] = {
        {&image, "enabled", "false", "false"},
        {&image, "color", "(0.95, 0.55, 0.1, 1)", "(0.95, 0.55, 0.1, 1)"},
        {&image, "color", "0.5 0.25 1", "(0.5, 0.25, 1, 1)"},
        {&image, "type", "Filled", "Filled"},
        {&image, "fillAmount", "0.25", "0.25"},
        {&image, "fillAmount", "7", "1"},  // through the setter: clamped
        {&label, "text", "Coming Soon..!", "Coming Soon..!"},
        {&label, "fontSize", "32", "32"},
        {&bar.transform(), "localPosition", "(1, 2.5, -3)", "(1, 2.5, -3)"},
        {&bar.transform(), "sizeDelta", "600, 24", "(600, 24)"},
        {&bar.transform(), "localRotation", "(0, 0, 0, 1)", "(0, 0, 0, 1)"},
        {&screen, "filler", "Canvas/Bar", "Canvas/Bar:Image"},
        {&screen, "other", "Canvas/Bar", "Canvas/Bar"},
        {&screen, "other", "null", "null"},
    };
    // The cases run in order on the same components and nothing is put back, so the checks after
    // the loop see the last value written to each field.
    for (const Case& c : cases) {
        setText(*c.component, c.field, c.input);
        EXPECT_EQ(text(*c.component, c.field), c.shown) << c.field << " " << c.input;
    }
    // These look at the members themselves, since a wrong value could still survive a round trip
    // through text.
    EXPECT_EQ(screen.filler.get(), &image);
    EXPECT_FALSE(image.enabled());
    EXPECT_EQ(image.type, engine::Image::Type::Filled);

    // Three numbers for a rotation are Euler angles.
    setText(bar.transform(), "localRotation", "0 90 0");
    // The angle is stored as a quaternion and converted back, so it is compared with a tolerance.
    EXPECT_NEAR(bar.transform().localEulerAngles().y, 90, 1e-3);
}

TEST_F(PropertyRegistryTest, BadNamesTypesAndTextAreReasonsNotCrashes) {
    engine::GameObject& object = engine::createUIObject("Bar");
    auto& image = object.addComponent<engine::Image>();
    auto& screen = object.addComponent<Holder>();
    struct Case {
        engine::Component* component;
        const char* field;
        const char* input;
        const char* reason;
    };
    // The reasons are fragments to be found within the error, not the complete message.
    const Case cases[] = {
        {&image, "nope", "1", "Image has no field nope"},
        {&image, "fillAmount", "half", "expects float"},
        {&image, "fillAmount", "nan", "expects float"},
        {&image, "enabled", "yes", "expects bool"},
        {&image, "type", "Radial", "one of Simple, Filled"},
        {&image, "color", "(1, 2)", "expects Color"},
        {&image, "color", "(1, 2, 3", "missing ')'"},
        {&image, "sprite", "NoSuchSprite", "names no Sprite: NoSuchSprite"},
        {&screen, "filler", "Nowhere/At/All", "names nothing: Nowhere/At/All"},
        {&screen, "filler", "Bar:Text", "names no Image"},  // Text is registered but not an Image
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(registry.setText(*c.component, c.field, c.input, error)) << c.input;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.input << " → " << error;
    }
    Value v;
    std::string error;
    // set takes a typed value and does not parse. The text "0.5" would be fine for setText, but as
    // a string Value it has the wrong type for a float field.
    EXPECT_FALSE(registry.set(image, "fillAmount", Value("0.5"), error));
    EXPECT_NE(error.find("expects float"), std::string::npos) << error;
    // 1 is the amount the image started with, so this also covers the refused "half" and "nan"
    // above.
    EXPECT_FLOAT_EQ(image.fillAmount(), 1) << "a rejected value leaves the field alone";
}

TEST_F(PropertyRegistryTest, StaticFieldsAreReachedByClassName) {
    std::string error;
    Value v;
    // Class and field may come as one dotted name with an empty second argument, or as two
    // separate names as in the calls below.
    ASSERT_TRUE(registry.getStatic("Holder.banner", "", v, error)) << error;
    EXPECT_EQ(engine::formatValue(v), "yes");
    ASSERT_TRUE(registry.setStaticText("Holder", "banner", "gl ls", error)) << error;
    EXPECT_EQ(*Holder::banner, "gl ls");
    ASSERT_TRUE(registry.setStaticText("Holder", "sdks", "[U, \"a, b\"]", error)) << error;
    // The quotes protect the comma, so the list has two elements, U and "a, b". Bare words are
    // accepted on input, but formatting quotes each string.
    EXPECT_EQ(*Holder::sdks, (std::vector<std::string>{"U", "a, b"}));
    ASSERT_TRUE(registry.getStatic("Holder", "sdks", v, error));
    EXPECT_EQ(engine::formatValue(v), "[\"U\", \"a, b\"]");
    ASSERT_TRUE(registry.setStaticText("Holder", "levels", "[2, 5, 9]", error)) << error;
    EXPECT_EQ(*Holder::levels, (std::vector<int>{2, 5, 9}));

    // "Holder." has the dot but no field after it, and must be refused like an unknown name.
    // Clearing error first makes sure that the reason comes from this call.
    for (auto [cls, field] : {std::pair{"Holder", "nope"}, {"NoClass", "x"}, {"Holder.", ""}}) {
        error.clear();
        EXPECT_FALSE(registry.getStatic(cls, field, v, error)) << cls << "." << field;
        EXPECT_FALSE(error.empty());
    }
    // The text is a valid whole number but too large for an int, so the reason is the range and
    // not the type.
    EXPECT_FALSE(registry.setStaticText("Holder", "counter", "99999999999", error));
    EXPECT_NE(error.find("out of range"), std::string::npos) << error;
}

TEST_F(PropertyRegistryTest, ButtonBindingsAreAListOfTargetOperationArgument) {
    engine::GameObject& page = engine::createUIObject("Page");
    auto& screen = page.addComponent<Holder>();
    engine::GameObject& play = engine::createUIObject("Play", &page.transform());
    auto& button = play.addComponent<engine::Button>();

    std::string error;
    ASSERT_TRUE(registry.setText(button, "onClick",
                                 "[{target: Page, operation: Show}, {target: Page:Holder, "
                                 "operation: Show, argument: \"5\"}]",
                                 error))
        << error;
    ASSERT_EQ(button.onClick.size(), 2u);
    // The first binding names only the object Page, yet the stored target is its Holder component,
    // the same one that the second binding names outright.
    EXPECT_EQ(button.onClick[0].target.get(), &screen);
    EXPECT_EQ(button.onClick[0].operation, "Show");
    // A left-out argument stays absent instead of becoming an empty text, and it is written back
    // as null.
    EXPECT_FALSE(button.onClick[0].argument.has_value());
    EXPECT_EQ(button.onClick[1].argument, "5");
    // Reading back gives the full form: both targets name their component and the operation is
    // quoted, whichever way they were typed.
    EXPECT_EQ(text(button, "onClick"),
              "[{target: Page:Holder, operation: \"Show\", argument: null}, "
              "{target: Page:Holder, operation: \"Show\", argument: \"5\"}]");

    // An unknown member is refused, so a misspelt one can't be silently dropped.
    EXPECT_FALSE(registry.setText(button, "onClick", "[{target: Page, operation: x, colour: red}]", error));
    EXPECT_NE(error.find("no member colour"), std::string::npos) << error;
    // A target that resolves is not enough, because a binding must also name its operation.
    EXPECT_FALSE(registry.setText(button, "onClick", "[{target: Page/Play}]", error));
    EXPECT_NE(error.find("needs an operation"), std::string::npos) << error;
}

TEST_F(PropertyRegistryTest, AssetsComeFromTheTableByName) {
    auto sprite = std::make_shared<engine::Sprite>();
    sprite->name = "bar_fill";
    // The table key is what setText looks up. The sprite carries the same name, which is the text
    // expected on reading back.
    engine::AssetTable::global().add<engine::Sprite>("bar_fill", sprite);
    engine::GameObject& object = engine::createUIObject("Bar");
    auto& image = object.addComponent<engine::Image>();
    setText(image, "sprite", "bar_fill");
    // The pointers are equal because the field shares the table's sprite and does not copy it.
    EXPECT_EQ(image.sprite.get(), sprite.get());
    EXPECT_EQ(text(image, "sprite"), "bar_fill");
    setText(image, "sprite", "null");
    EXPECT_EQ(image.sprite, nullptr);

    std::string error;
    ASSERT_TRUE(registry.setStaticText("Holder", "picture", "bar_fill", error)) << error;
    EXPECT_EQ(Holder::picture->get(), sprite.get());
    // The asset table and the static picture outlive this test, so both are emptied to keep the
    // sprite from reaching later ones.
    engine::AssetTable::global().clear();
    Holder::picture = nullptr;
}

TEST_F(PropertyRegistryTest, DumpListsEveryFieldOfEveryComponent) {
    engine::GameObject& object = engine::createUIObject("Spinner");
    object.addComponent<Spinner>();
    auto dump = registry.dump(object);
    // Looks up a "Class.field" key and compares its text. A missing key gives false, so an absent
    // field fails just like a wrong value.
    auto has = [&](const std::string& key, const std::string& value) {
        for (auto& [k, v] : dump)
            if (k == key) return v == value;
        return false;
    };
    // The transform is listed too, although only Spinner was added by hand.
    EXPECT_TRUE(has("RectTransform.localScale", "(1, 1, 1)"));
    EXPECT_TRUE(has("RectTransform.sizeDelta", "(100, 100)"));
    EXPECT_TRUE(has("Spinner.speed", "200"));
    // 0.005 has no exact float form, so this expects the short text and not the digits of the
    // nearest float.
    EXPECT_TRUE(has("Spinner.openSpeed", "0.005"));
    EXPECT_TRUE(has("Spinner.image", "null"));
}

}  // namespace

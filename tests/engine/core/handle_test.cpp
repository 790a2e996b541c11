// Refs read absent once their object is removed, and never alias a reused slot.

#include <gtest/gtest.h>

#include "engine/core/behaviour.h"
#include "engine/core/statics.h"
#include "tests/support/engine_test.h"

namespace {

using testing_support::EngineTest;

class Marker : public engine::Behaviour {};

using HandlesTest = EngineTest;

TEST_F(HandlesTest, AbsentAfterRemovalAndNotAliasedBySlotReuse) {
    auto& object = engine::GameObject::create("a");
    // Keeping plain references beside the Refs lets the test compare addresses: a Ref resolves to
    // the object itself, not to a copy.
    auto& marker = object.addComponent<Marker>();
    engine::Ref<engine::GameObject> objectRef(object);
    engine::Ref<Marker> markerRef(marker);
    // A Ref to a derived class converts to a Ref to its base, and both lead to the same component.
    engine::Ref<engine::Behaviour> baseRef = markerRef;
    EXPECT_EQ(markerRef.get(), &marker);
    EXPECT_EQ(baseRef.get(), &marker);

    object.destroy();
    EXPECT_TRUE(objectRef) << "marked, not yet removed";
    // destroy() only marks the object. The step carries out the removal, and the component goes
    // absent together with its object.
    step();
    EXPECT_FALSE(objectRef);
    EXPECT_FALSE(markerRef);
    EXPECT_FALSE(baseRef);
    EXPECT_EQ(markerRef.get(), nullptr);
    EXPECT_TRUE(markerRef == nullptr);

    // New objects take the freed slots; the old handles still read absent.
    for (int i = 0; i < 8; ++i) engine::GameObject::create("b").addComponent<Marker>();
    EXPECT_FALSE(objectRef);
    EXPECT_FALSE(markerRef);
}

TEST_F(HandlesTest, NullAndEquality) {
    engine::Ref<Marker> empty;
    EXPECT_FALSE(empty);
    // Index 0 belongs to the empty handle.
    EXPECT_EQ(empty.handle().index, 0u);
    auto& m = engine::GameObject::create("a").addComponent<Marker>();
    EXPECT_EQ(engine::Ref<Marker>(m), engine::Ref<Marker>(&m));
    EXPECT_NE(engine::Ref<Marker>(m), empty);
}

TEST_F(HandlesTest, StaticRefResetsWithProcessStatics) {
    static engine::Static<engine::Ref<Marker>> published{};
    published = &engine::GameObject::create("a").addComponent<Marker>();
    EXPECT_TRUE(published->get());
    // The component is still alive here, because nothing destroyed it, so the empty Ref afterwards
    // comes from the reset alone.
    engine::Statics::resetAll();
    EXPECT_FALSE(published->get());
}

TEST_F(HandlesTest, WorldTeardownRemovesEverything) {
    engine::Ref<Marker> ref;
    {
        engine::World inner;  // a nested world becomes current while it lives
        ref = &engine::GameObject::create("x").addComponent<Marker>();
        EXPECT_TRUE(ref);
    }
    // The Ref outlives the inner world, so it must read absent rather than dangle.
    EXPECT_FALSE(ref);
    EXPECT_EQ(&engine::World::current(), &world());
}

}  // namespace

// Audio sources by name, as scenes set them.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/audio/audio_source.h"
#include "engine/core/property_registry.h"
#include "tests/support/engine_test.h"

namespace {

// Creates an audio source and sets its fields from text through the property registry, the way a
// scene does. A clip is given by name and looked up in the global asset table, so it has to be
// added there before the property is set. That table outlives a single test, so the fixture
// empties it on destruction to keep clips from reaching the next one.
class AudioPropertiesTest : public testing_support::EngineTest {
protected:
    ~AudioPropertiesTest() override { engine::AssetTable::global().clear(); }
};

TEST_F(AudioPropertiesTest, ClipVolumeAndSwitchesByName) {
    auto& registry = engine::PropertyRegistry::global();
    std::string error;
    engine::GameObject& lamp = engine::GameObject::create("lamp");
    engine::AssetTable::global().add<engine::AudioClip>("shot", std::make_shared<const engine::AudioClip>("shot", 0.4));
    auto* created = registry.create(lamp, "AudioSource", error);
    ASSERT_NE(created, nullptr) << error;
    auto& source = dynamic_cast<engine::AudioSource&>(*created);
    ASSERT_TRUE(registry.setText(source, "clip", "shot", error)) << error;
    ASSERT_TRUE(registry.setText(source, "volume", "3", error)) << error;
    EXPECT_EQ(source.volume(), 1) << "clamped";
    EXPECT_EQ(source.clip->name(), "shot");

    ASSERT_TRUE(registry.setText(source, "playOnAwake", "false", error)) << error;
    EXPECT_FALSE(source.playOnAwake);
    // No clip of this name was added, so the call returns false and the error names what was asked
    // for.
    EXPECT_FALSE(registry.setText(source, "clip", "boom", error));
    EXPECT_NE(error.find("boom"), std::string::npos) << error;
}

}  // namespace

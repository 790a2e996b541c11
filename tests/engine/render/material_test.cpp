// Materials: texture, offset and scale are kept per property name.

#include <gtest/gtest.h>

#include <memory>

#include "engine/render/material.h"

namespace {

using engine::Material;
using engine::Vector2;

// Sets texture placement by property name and through the main-texture calls, and checks that both
// reach the same "_MainTex" entry. A name never set reads as offset (0, 0), scale (1, 1) and no
// texture. The last test checks that a copied material shares none of this with its source.
TEST(MaterialTest, OffsetAndScaleBelongToTheirOwnProperty) {
    Material m("Arrow");
    m.setMainTextureOffset({6, 1});
    m.setTextureOffset("_DetailTex", {0.25f, 0.5f});
    m.setTextureScale("_DetailTex", {2, 3});

    EXPECT_EQ(m.textureOffset("_MainTex"), (Vector2{6, 1}));
    EXPECT_EQ(m.mainTextureOffset(), (Vector2{6, 1}));
    EXPECT_EQ(m.mainTextureScale(), (Vector2{1, 1})) << "setting the offset leaves the scale";
    EXPECT_EQ(m.textureOffset("_DetailTex"), (Vector2{0.25f, 0.5f}));
    EXPECT_EQ(m.textureScale("_DetailTex"), (Vector2{2, 3}));
    EXPECT_EQ(m.textureOffset("_BumpMap"), (Vector2{0, 0})) << "a property never set has no offset";
    EXPECT_EQ(m.textureScale("_BumpMap"), (Vector2{1, 1}));
    // Asked after the two reads above, which must not create the property.
    EXPECT_FALSE(m.hasProperty("_BumpMap"));
    EXPECT_EQ(m.textureOffset("_maintex"), (Vector2{0, 0})) << "names are case-sensitive";
}

TEST(MaterialTest, MainTextureIsTheMainTexProperty) {
    auto texture = std::make_shared<const engine::Texture2D>(2, 2);
    Material m;
    m.setTexture("_MainTex", texture);
    EXPECT_EQ(m.mainTexture(), texture);
    // Set by name and cleared through the shorthand, so each way in is checked against the other.
    m.setMainTexture(nullptr);
    EXPECT_EQ(m.texture("_MainTex"), nullptr);
    EXPECT_EQ(m.texture("_Other"), nullptr);
}

TEST(MaterialTest, ACopyIsIndependent) {
    Material original("Ice", {0.5f, 0.8f, 1, 1});
    original.setMainTextureOffset({1, 2});
    Material copy = original;
    // Changed only after the copy is made: a shared property table would carry the change back to
    // the original.
    copy.setMainTextureOffset({3, 4});
    copy.setColor(engine::Color::black());
    EXPECT_EQ(original.mainTextureOffset(), (Vector2{1, 2}));
    EXPECT_EQ(original.color(), (engine::Color{0.5f, 0.8f, 1, 1}));
}

}  // namespace

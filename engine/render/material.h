#pragma once
// Materials: how a renderer colours its mesh.
//
// A material is a plain value. Shared materials are assets held as
// std::shared_ptr<const Material> by every renderer that uses them; a renderer
// that needs to change its own look asks Renderer::material() for its own copy
// (engine/render/renderer.h), so the asset and every other renderer keep theirs.
//
// Textures are set per property name. "_MainTex" is the main texture; each
// property has its own offset and scale, (0, 0) and (1, 1) until set.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/texture2d.h"

namespace engine {

class Material {
public:
    static constexpr std::string_view kMainTexture = "_MainTex";

    explicit Material(std::string name = "Default-Material", Color color = Color::white());

    const std::string& name() const { return m_name; }
    void setName(std::string name) { m_name = std::move(name); }
    Color color() const { return m_color; }
    void setColor(Color color) { m_color = color; }

    /// The texture of a property, nullptr when it has none.
    std::shared_ptr<const Texture2D> texture(std::string_view property) const;
    void setTexture(std::string_view property, std::shared_ptr<const Texture2D> texture);
    /// (0, 0) for a property never set.
    Vector2 textureOffset(std::string_view property) const;
    void setTextureOffset(std::string_view property, Vector2 offset);
    /// (1, 1) for a property never set.
    Vector2 textureScale(std::string_view property) const;
    void setTextureScale(std::string_view property, Vector2 scale);
    /// Whether a texture, offset or scale was ever set on the property.
    bool hasProperty(std::string_view property) const { return find(property) != nullptr; }

    // The "_MainTex" property.
    std::shared_ptr<const Texture2D> mainTexture() const { return texture(kMainTexture); }
    void setMainTexture(std::shared_ptr<const Texture2D> texture) { setTexture(kMainTexture, std::move(texture)); }
    Vector2 mainTextureOffset() const { return textureOffset(kMainTexture); }
    void setMainTextureOffset(Vector2 offset) { setTextureOffset(kMainTexture, offset); }
    Vector2 mainTextureScale() const { return textureScale(kMainTexture); }
    void setMainTextureScale(Vector2 scale) { setTextureScale(kMainTexture, scale); }

private:
    struct TextureProperty {
        std::string name;
        std::shared_ptr<const Texture2D> texture;
        Vector2 offset{0, 0};
        Vector2 scale{1, 1};
    };
    const TextureProperty* find(std::string_view property) const;
    TextureProperty& slot(std::string_view property);

    std::string m_name;
    Color m_color;
    // A handful per material: a flat list beats a map here.
    std::vector<TextureProperty> m_textures;
};

}  // namespace engine

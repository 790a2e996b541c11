/*
 * Keeps a material's textures, offsets and scales in one flat list searched by property name.
 * Reads go through find() and fall back to defaults without adding anything, while the texture
 * setters go through slot(), which adds the property on first use.
 */
#include "engine/render/material.h"

namespace engine {

Material::Material(std::string name, Color color) : m_name(std::move(name)), m_color(color) {}

const Material::TextureProperty* Material::find(std::string_view property) const {
    for (const auto& t : m_textures)
        if (t.name == property) return &t;
    return nullptr;
}

// The reference points into m_textures, so use it at once: the next property added may move the
// list.
Material::TextureProperty& Material::slot(std::string_view property) {
    for (auto& t : m_textures)
        if (t.name == property) return t;
    m_textures.push_back(TextureProperty{std::string(property), nullptr, {0, 0}, {1, 1}});
    return m_textures.back();
}

std::shared_ptr<const Texture2D> Material::texture(std::string_view property) const {
    const TextureProperty* t = find(property);
    return t ? t->texture : nullptr;
}

// Setting nullptr keeps the entry with its offset and scale, so hasProperty() stays true.
void Material::setTexture(std::string_view property, std::shared_ptr<const Texture2D> texture) {
    slot(property).texture = std::move(texture);
}

Vector2 Material::textureOffset(std::string_view property) const {
    const TextureProperty* t = find(property);
    return t ? t->offset : Vector2{0, 0};
}

void Material::setTextureOffset(std::string_view property, Vector2 offset) { slot(property).offset = offset; }

Vector2 Material::textureScale(std::string_view property) const {
    const TextureProperty* t = find(property);
    return t ? t->scale : Vector2{1, 1};
}

void Material::setTextureScale(std::string_view property, Vector2 scale) { slot(property).scale = scale; }

}  // namespace engine

#pragma once
// Sprites: a rectangle of a texture with a pivot, for interface images.
// The picture (texture, rectangle, pivot, scale) is fixed once made; share
// sprites as std::shared_ptr<const Sprite>. The name is only a label.

#include <memory>
#include <string>

#include "engine/core/math.h"
#include "engine/render/texture2d.h"

namespace engine {

class Sprite {
public:
    /// An empty sprite: no texture, a zero rectangle.
    Sprite() = default;
    /// `rect` is in texture pixels (x, y from the texture's top-left corner)
    /// and must lie inside the texture; `pivot` is relative to the rectangle,
    /// (0.5, 0.5) its centre. A missing texture, a rectangle outside it or a
    /// pixelsPerUnit that is not above 0 throws std::invalid_argument.
    Sprite(std::shared_ptr<const Texture2D> texture, Rect rect, Vector2 pivot, float pixelsPerUnit = 100,
           std::string name = {});
    /// A sprite over the whole texture, pivot at the centre, 100 pixels per unit.
    static std::shared_ptr<const Sprite> whole(std::shared_ptr<const Texture2D> texture, std::string name = {});

    const std::shared_ptr<const Texture2D>& texture() const { return m_texture; }
    Rect rect() const { return m_rect; }
    Vector2 pivot() const { return m_pivot; }
    float pixelsPerUnit() const { return m_pixelsPerUnit; }
    /// A label for logs, dumps and the asset table.
    std::string name;
    /// The rectangle's size in pixels.
    float width() const { return m_rect.width; }
    float height() const { return m_rect.height; }

private:
    std::shared_ptr<const Texture2D> m_texture;
    Rect m_rect;
    Vector2 m_pivot{0.5f, 0.5f};
    float m_pixelsPerUnit = 100;
};

}  // namespace engine

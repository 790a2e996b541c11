/*
 * Builds sprites that are checked before anyone can use them: the constructor stores its
 * arguments, then throws if the texture, rectangle or scale will not do. whole() measures the
 * texture and goes through the same constructor.
 */
#include "engine/render/sprite.h"

#include <cmath>
#include <stdexcept>

namespace engine {

Sprite::Sprite(std::shared_ptr<const Texture2D> texture, Rect rect, Vector2 pivot, float pixelsPerUnit,
               std::string name)
    : name(std::move(name)), m_texture(std::move(texture)), m_rect(rect), m_pivot(pivot),
      m_pixelsPerUnit(pixelsPerUnit) {
    // Tests the member because the parameter has been moved from, and comes first because the
    // bounds check reads the texture's size.
    if (!m_texture) throw std::invalid_argument("a sprite needs a texture");
    const bool finite = std::isfinite(rect.x) && std::isfinite(rect.y) && std::isfinite(rect.width) &&
                        std::isfinite(rect.height) && std::isfinite(pivot.x) && std::isfinite(pivot.y);
    // Touching the edge is allowed: on a texture 64 wide, x 48 with width 16 passes and width 17
    // throws. NaN needs the separate `finite` test, since every comparison here is false for it.
    if (!finite || rect.x < 0 || rect.y < 0 || rect.width <= 0 || rect.height <= 0 ||
        rect.x + rect.width > static_cast<float>(m_texture->width()) ||
        rect.y + rect.height > static_cast<float>(m_texture->height()))
        throw std::invalid_argument("sprite rectangle (" + std::to_string(rect.x) + ", " + std::to_string(rect.y) +
                                    ", " + std::to_string(rect.width) + ", " + std::to_string(rect.height) +
                                    ") does not lie inside its " + std::to_string(m_texture->width()) + "x" +
                                    std::to_string(m_texture->height()) + " texture");
    if (!(pixelsPerUnit > 0) || !std::isfinite(pixelsPerUnit))
        throw std::invalid_argument("sprite pixels per unit must be above 0");
}

std::shared_ptr<const Sprite> Sprite::whole(std::shared_ptr<const Texture2D> texture, std::string name) {
    if (!texture) throw std::invalid_argument("a sprite needs a texture");
    // The size is read before the move below empties `texture`.
    Rect r{0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
    return std::make_shared<const Sprite>(std::move(texture), r, Vector2{0.5f, 0.5f}, 100.0f, std::move(name));
}

}  // namespace engine

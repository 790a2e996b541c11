#pragma once
// An interface image: sprite, tint, fill amount.

#include <memory>

#include "engine/render/sprite.h"
#include "engine/ui/graphic.h"

namespace engine {

class Image : public Graphic {
public:
    enum class Type { Simple, Filled };
    Type type = Type::Simple;
    /// Shared and immutable: many images may show one sprite.
    std::shared_ptr<const Sprite> sprite;
    bool preserveAspect = false;

    float fillAmount() const { return m_fillAmount; }
    /// Clamped to 0..1.
    void setFillAmount(float amount);

private:
    float m_fillAmount = 1;
};

}  // namespace engine

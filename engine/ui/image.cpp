/*
 * Keeps an image's fill in range: 1.7 becomes 1, -0.2 becomes 0.
 */
#include "engine/ui/image.h"

#include <algorithm>

namespace engine {

void Image::setFillAmount(float amount) { m_fillAmount = std::clamp(amount, 0.0f, 1.0f); }

}  // namespace engine

#pragma once
// A small picture drawn as vector shapes in its colour, filling the largest
// square of its rectangle: a health heart, ammunition, a skull for kills,
// coins, a star, pause, close, a settings gear, a lock, a play mark, an
// arrowhead. Icons scale with the interface and need no image file.

#include "engine/ui/graphic.h"

namespace engine {

class Icon : public Graphic {
public:
    enum class Shape { Heart, Ammo, Skull, Coins, Star, StarOutline, Pause, Close, Gear, Lock, Play, Arrow };
    Shape shape = Shape::Star;
    /// Degrees clockwise from pointing up, for the arrowhead (the other shapes stay upright).
    float angle = 0;
};

}  // namespace engine

#pragma once
// A small picture drawn as vector shapes in its colour, filling the largest
// square of its rectangle: a health heart, ammunition, a skull for kills,
// coins, a star, pause, close, a settings gear, a lock, a play mark. Icons
// scale with the interface and need no image file.

#include "engine/ui/graphic.h"

namespace engine {

class Icon : public Graphic {
public:
    enum class Shape { Heart, Ammo, Skull, Coins, Star, StarOutline, Pause, Close, Gear, Lock, Play };
    Shape shape = Shape::Star;
};

}  // namespace engine

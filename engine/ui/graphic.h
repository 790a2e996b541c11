#pragma once
// Base of the drawn interface elements: a tint colour.

#include "engine/core/behaviour.h"
#include "engine/core/math.h"

namespace engine {

class Graphic : public Behaviour {
public:
    Color color = Color::white();
};

}  // namespace engine

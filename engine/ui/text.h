#pragma once
// An interface text label.

#include <string>

#include "engine/ui/graphic.h"

namespace engine {

class Text : public Graphic {
public:
    std::string text;
    int fontSize = 14;
};

}  // namespace engine

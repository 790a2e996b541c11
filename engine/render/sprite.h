#pragma once
// A sprite: a named picture for interface images.

#include <string>

namespace engine {

class Sprite {
public:
    std::string name;
    int width = 0, height = 0;
};

}  // namespace engine

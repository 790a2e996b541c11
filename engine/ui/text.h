#pragma once
// An interface text label. It is drawn inside its rectangle, never outside:
// at `fontSize` when it fits, else wrapped onto more lines where the rectangle
// is tall enough, else smaller until it fits (present/ui_renderer.h).

#include <string>

#include "engine/ui/graphic.h"

namespace engine {

class Text : public Graphic {
public:
    /// Where the lines sit across the rectangle; they are always centred up and down.
    enum class Alignment { Left, Center, Right };
    std::string text;
    int fontSize = 14;
    Alignment alignment = Alignment::Left;
};

}  // namespace engine

#pragma once
// How the interface's pieces look, drawn into an ImGui draw list: panels with
// rounded corners over a soft shade, vector icons, and texts fitted into their
// rectangles (present/ui_renderer.h decides what is drawn where).

#include <string>
#include <string_view>
#include <vector>

#include <imgui.h>

#include "engine/core/math.h"
#include "engine/ui/icon.h"
#include "engine/ui/text.h"

namespace present {

/// A text laid out to fit a rectangle: its lines, the pixel size, and the box they cover.
struct FittedText {
    std::vector<std::string> lines;
    float size = 0;
    engine::Text::Alignment alignment = engine::Text::Alignment::Left;
    engine::Rect drawn{};  ///< target pixels, origin top-left
};

/// Lays `text` out in `box` (target pixels, origin top-left) at `size` pixels when it fits on
/// one line; else wrapped at word boundaries when the box holds the lines; else smaller, in steps,
/// down to `smallest`. Lines are placed by `alignment` and centred up and down. A text that does
/// not fit even at `smallest` keeps that size (and is clipped to the box when drawn).
FittedText fitText(const ImFont& font, std::string_view text, engine::Rect box, float size, float smallest,
                   engine::Text::Alignment alignment);
void drawFittedText(ImDrawList& list, const ImFont& font, const FittedText& fitted, engine::Rect box, ImU32 colour);

/// A panel or a button's face: rounded corners, a shade beneath it when `shaded`.
void drawPanel(ImDrawList& list, engine::Rect r, ImU32 colour, float rounding, bool shaded, float alpha);

/// `shape` in the largest square centred in `r`, in `colour`.
void drawIcon(ImDrawList& list, engine::Icon::Shape shape, engine::Rect r, ImU32 colour, float angle = 0);

}  // namespace present

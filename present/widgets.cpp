/*
 * Lays text out inside a rectangle and turns texts, panels and icons into ImGui draw commands, in
 * pixels with y running down. Text takes two steps: fitText() settles the size and line breaks and
 * returns them with the box they cover, then drawFittedText() places those same lines, so it has
 * to be given the font and box the layout was made with. Both measure with the same helper, so the
 * drawn lines match the reported box. Panels and icons take one call each. No state is kept
 * between calls, and the list's clip and flags are put back after use.
 */
#include "present/widgets.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace present {

namespace {

constexpr float kPi = 3.14159265f;

// Breaks `text` into lines no wider than `width` at `size` pixels (hard breaks at '\n').
std::vector<std::string> wrap(const ImFont& font, std::string_view text, float size, float width) {
    // Hard breaks split the text first, then each piece is wrapped on its own. "a\n\nb" gives "a",
    // "" and "b"; a single '\n' at the very end adds no empty line after it.
    std::vector<std::string> lines;
    // ImGui's wrap function wants a factor on the font's native size, not a pixel size: 24 pixels
    // on a 16 pixel font is 1.5. The width stays in pixels.
    const float scale = size / font.FontSize;
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
        const char* eol = std::find(p, end, '\n');
        if (p == eol) lines.emplace_back();
        while (p < eol) {
            const char* cut = font.CalcWordWrapPositionA(scale, p, eol, width);
            if (cut == p) cut = p + 1;  // a glyph wider than the box still moves on
            // Spaces at the break are dropped on both sides, here from the line's end and below
            // from the next line's start. Left in, they would count in the measured width and push
            // centred or right-aligned lines off their place.
            const char* last = cut;
            while (last > p && last[-1] == ' ') --last;
            lines.emplace_back(p, last);
            p = cut;
            while (p < eol && *p == ' ') ++p;
        }
        p = eol < end ? eol + 1 : end;
    }
    // Empty text still yields one empty line, so callers can rely on at least one line when they
    // work out heights and edges.
    if (lines.empty()) lines.emplace_back();
    return lines;
}

// FLT_MAX and 0 switch off ImGui's own width limit and wrapping, since the line is already broken.
// The cast is there for CalcTextSizeA, which is not a const method in this ImGui.
float widthOf(const ImFont& font, const std::string& line, float size) {
    return const_cast<ImFont&>(font).CalcTextSizeA(size, FLT_MAX, 0, line.c_str()).x;
}

}  // namespace

// Tries sizes from `size` downwards and wraps afresh at each, because a smaller size can need
// fewer lines. It stops at the first that fits both ways, or at `smallest` whether that fits or
// not, so a caller can't take a returned layout as proof that the text fits.
FittedText fitText(const ImFont& font, std::string_view text, engine::Rect box, float size, float smallest,
                   engine::Text::Alignment alignment) {
    FittedText fit;
    fit.alignment = alignment;
    // A requested size below the minimum wins over it: size 10 with smallest 14 is laid out once,
    // at 10, and never enlarged.
    smallest = std::min(smallest, size);
    // Each step takes 8 % off, and the max() makes the last step land exactly on `smallest`, which
    // is what ends the loop. From 20 down to 12 it tries 20, 18.4, 16.9, 15.6, 14.3, 13.2, 12.1
    // and then 12.
    for (float s = size;; s = std::max(smallest, s * 0.92f)) {
        fit.size = s;
        fit.lines = wrap(font, text, s, std::max(box.width, 1.0f));
        float widest = 0;
        for (const auto& line : fit.lines) widest = std::max(widest, widthOf(font, line, s));
        const float height = s * static_cast<float>(fit.lines.size());
        // The half pixel of slack keeps rounding in the measured widths from shrinking a text that
        // really fits. Height counts one `size` per line, the same spacing drawFittedText() uses.
        if ((widest <= box.width + 0.5f && height <= box.height + 0.5f) || s <= smallest) break;
    }
    // Place the block: centred up and down, each line across by the alignment.
    const float height = fit.size * static_cast<float>(fit.lines.size());
    // A block taller than the box gets a top above it, so the overflow is shared by both ends:
    // three lines of 12 in a box 30 high start 3 pixels above it.
    const float top = box.y + (box.height - height) / 2;
    float left = FLT_MAX, right = -FLT_MAX;
    for (const auto& line : fit.lines) {
        const float w = widthOf(font, line, fit.size);
        float x = box.x;
        if (alignment == engine::Text::Alignment::Center) x = box.x + (box.width - w) / 2;
        if (alignment == engine::Text::Alignment::Right) x = box.x + box.width - w;
        left = std::min(left, x);
        right = std::max(right, x + w);
    }
    // The box spans the leftmost to the rightmost edge over the lines, so with centred text it is
    // as wide as the widest line, not as wide as `box`.
    fit.drawn = {left, top, std::max(0.0f, right - left), height};
    return fit;
}

// Works out each line's x again from `box`, since the layout keeps only the box around all lines;
// the alignment cases must stay the same as in fitText(). The clip is intersected with the one
// already set, so text in a scroll view is still cut at the viewport.
void drawFittedText(ImDrawList& list, const ImFont& font, const FittedText& fit, engine::Rect box, ImU32 colour) {
    // What still does not fit at the smallest size is cut at the box, never drawn over its neighbours.
    list.PushClipRect(ImVec2(box.x, box.y), ImVec2(box.x + box.width, box.y + box.height), true);
    for (std::size_t i = 0; i < fit.lines.size(); ++i) {
        const std::string& line = fit.lines[i];
        const float w = widthOf(font, line, fit.size);
        float x = box.x;
        if (fit.alignment == engine::Text::Alignment::Center) x = box.x + (box.width - w) / 2;
        if (fit.alignment == engine::Text::Alignment::Right) x = box.x + box.width - w;
        list.AddText(const_cast<ImFont*>(&font), fit.size, ImVec2(x, fit.drawn.y + fit.size * static_cast<float>(i)),
                     colour, line.c_str());
    }
    list.PopClipRect();
}

// The shade goes in first, so the face covers most of it and only the offset edges show. `alpha`
// fades the shade alone; the face's own fade must already be in `colour`.
void drawPanel(ImDrawList& list, engine::Rect r, ImU32 colour, float rounding, bool shaded, float alpha) {
    ImVec2 min(r.x, r.y), max(r.x + r.width, r.y + r.height);
    if (shaded) {
        // A soft shade below and to the right, in two layers.
        const float d = std::max(2.0f, rounding * 0.35f);
        // Each layer has at most 60 of 255, and where the two overlap they add up to a darker
        // core. An alpha of 0.5 gives 30.
        const int a = static_cast<int>(std::clamp(alpha, 0.0f, 1.0f) * 60);
        list.AddRectFilled(ImVec2(min.x + d * 0.5f, min.y + d), ImVec2(max.x + d * 0.5f, max.y + d * 1.6f),
                           IM_COL32(0, 0, 0, a), rounding + d);
        list.AddRectFilled(ImVec2(min.x, min.y + d * 0.5f), ImVec2(max.x, max.y + d * 0.8f), IM_COL32(0, 0, 0, a),
                           rounding);
    }
    list.AddRectFilled(min, max, colour, rounding);
}

void drawIcon(ImDrawList& list, engine::Icon::Shape shape, engine::Rect r, ImU32 colour, float angle) {
    using Shape = engine::Icon::Shape;
    // Half the side of the square the shape is drawn in, less a tenth as margin: a 100 by 60
    // rectangle gives 27. An empty or negative rectangle draws nothing.
    const float h = std::min(r.width, r.height) / 2 * 0.9f;
    if (h <= 0) return;
    const ImVec2 c(r.x + r.width / 2, r.y + r.height / 2);
    // Shapes are given in units of `h` from the centre, roughly -1 to 1 with y down, so they scale
    // with the rectangle.
    auto at = [&](float x, float y) { return ImVec2(c.x + x * h, c.y + y * h); };
    // The holes and marks inside a filled shape: its own colour, darkened, keeping its alpha.
    const ImU32 alphaBits = colour & IM_COL32_A_MASK;
    // Taking the alpha from `colour` makes the marks fade together with the shape around them.
    const ImU32 dark = IM_COL32(25, 25, 30, 0) | alphaBits;
    switch (shape) {
        case Shape::Heart:
            list.AddCircleFilled(at(-0.45f, -0.3f), 0.5f * h, colour, 24);
            list.AddCircleFilled(at(0.45f, -0.3f), 0.5f * h, colour, 24);
            list.AddTriangleFilled(at(-0.93f, -0.12f), at(0.93f, -0.12f), at(0, 0.9f), colour);
            break;
        case Shape::Ammo:
            // Three rounds at x -0.6, 0 and 0.6, each 0.4 wide, which leaves gaps of 0.2 between
            // them.
            for (int i = -1; i <= 1; ++i) {
                const float x = 0.6f * static_cast<float>(i);
                list.AddRectFilled(at(x - 0.2f, -0.25f), at(x + 0.2f, 0.9f), colour, 0.05f * h);
                list.AddTriangleFilled(at(x - 0.2f, -0.25f), at(x + 0.2f, -0.25f), at(x, -0.9f), colour);
                list.AddLine(at(x - 0.2f, 0.55f), at(x + 0.2f, 0.55f), dark, std::max(1.0f, 0.08f * h));
            }
            break;
        case Shape::Skull:
            list.AddCircleFilled(at(0, -0.2f), 0.75f * h, colour, 32);
            list.AddRectFilled(at(-0.45f, 0.2f), at(0.45f, 0.9f), colour, 0.15f * h);
            list.AddCircleFilled(at(-0.3f, -0.2f), 0.22f * h, dark, 16);
            list.AddCircleFilled(at(0.3f, -0.2f), 0.22f * h, dark, 16);
            list.AddTriangleFilled(at(0, 0.05f), at(-0.1f, 0.28f), at(0.1f, 0.28f), dark);
            for (float x : {-0.22f, 0.0f, 0.22f})
                list.AddLine(at(x, 0.6f), at(x, 0.9f), dark, std::max(1.0f, 0.07f * h));
            break;
        case Shape::Coins:
            list.AddCircleFilled(at(0.2f, 0.2f), 0.7f * h, colour, 32);
            list.AddCircle(at(0.2f, 0.2f), 0.7f * h, dark, 32, std::max(1.0f, 0.08f * h));
            // The second coin is drawn after the first one's rim, so it hides the part of the rim
            // it overlaps.
            list.AddCircleFilled(at(-0.2f, -0.2f), 0.7f * h, colour, 32);
            list.AddCircle(at(-0.2f, -0.2f), 0.7f * h, dark, 32, std::max(1.0f, 0.08f * h));
            list.AddCircle(at(-0.2f, -0.2f), 0.42f * h, dark, 32, std::max(1.0f, 0.08f * h));
            break;
        case Shape::Star:
        case Shape::StarOutline: {
            ImVec2 points[10];
            for (int i = 0; i < 10; ++i) {
                // Ten corners 36 degrees apart, starting straight up, with even ones on the outer
                // radius and odd ones on the inner.
                const float a = -kPi / 2 + static_cast<float>(i) * kPi / 5;
                const float radius = (i % 2 == 0 ? 1.0f : 0.42f) * h;
                // A five-pointed star reaches 1 up but only about 0.81 down, so it is moved down
                // by 0.08 to look centred, to about -0.92 and 0.89.
                points[i] = ImVec2(c.x + std::cos(a) * radius, c.y + std::sin(a) * radius * 1.0f + 0.08f * h);
            }
            if (shape == Shape::Star) {
                // A fan of triangles without their soft edges (no seams inside), then one soft outline.
                const ImDrawListFlags flags = list.Flags;
                list.Flags &= ~ImDrawListFlags_AntiAliasedFill;
                for (int i = 0; i < 10; ++i)
                    list.AddTriangleFilled(ImVec2(c.x, c.y + 0.08f * h), points[i], points[(i + 1) % 10], colour);
                // The flags belong to the whole list, so they are restored before anything else is
                // drawn with it.
                list.Flags = flags;
                list.AddPolyline(points, 10, colour, ImDrawFlags_Closed, 1.0f);
            } else {
                list.AddPolyline(points, 10, colour, ImDrawFlags_Closed, std::max(1.5f, 0.1f * h));
            }
            break;
        }
        case Shape::Pause:
            list.AddRectFilled(at(-0.55f, -0.7f), at(-0.15f, 0.7f), colour, 0.08f * h);
            list.AddRectFilled(at(0.15f, -0.7f), at(0.55f, 0.7f), colour, 0.08f * h);
            break;
        case Shape::Close: {
            const float t = std::max(2.0f, 0.22f * h);
            list.AddLine(at(-0.6f, -0.6f), at(0.6f, 0.6f), colour, t);
            list.AddLine(at(-0.6f, 0.6f), at(0.6f, -0.6f), colour, t);
            break;
        }
        case Shape::Gear: {
            // Eight teeth, one every 45 degrees. Their inner ends at 0.5 lie under the body's
            // radius of 0.68, so no gap shows at the roots.
            for (int i = 0; i < 8; ++i) {
                const float a = static_cast<float>(i) * kPi / 4;
                const float ca = std::cos(a), sa = std::sin(a);
                auto p = [&](float along, float across) {
                    return ImVec2(c.x + (ca * along - sa * across) * h, c.y + (sa * along + ca * across) * h);
                };
                list.AddQuadFilled(p(0.5f, -0.17f), p(0.95f, -0.13f), p(0.95f, 0.13f), p(0.5f, 0.17f), colour);
            }
            list.AddCircleFilled(c, 0.68f * h, colour, 32);
            list.AddCircleFilled(c, 0.28f * h, dark, 24);
            break;
        }
        case Shape::Lock:
            // With y down, the angles from pi to 2 pi trace the upper half of the circle, the
            // shackle's bow. Its legs end at 0, just under the body's top edge at -0.05, which is
            // drawn later and hides their ends.
            list.PathArcTo(at(0, -0.25f), 0.42f * h, kPi, 2 * kPi, 16);
            list.PathStroke(colour, 0, std::max(1.5f, 0.18f * h));
            list.AddLine(at(-0.42f, -0.25f), at(-0.42f, 0.0f), colour, std::max(1.5f, 0.18f * h));
            list.AddLine(at(0.42f, -0.25f), at(0.42f, 0.0f), colour, std::max(1.5f, 0.18f * h));
            list.AddRectFilled(at(-0.7f, -0.05f), at(0.7f, 0.9f), colour, 0.15f * h);
            list.AddCircleFilled(at(0, 0.35f), 0.14f * h, dark, 12);
            break;
        case Shape::Play:
            list.AddTriangleFilled(at(-0.45f, -0.7f), at(-0.45f, 0.7f), at(0.7f, 0), colour);
            break;
        case Shape::Arrow: {
            // A notched arrowhead, its tip up before it turns (clockwise on the screen, y down).
            const float a = angle * kPi / 180, cs = std::cos(a), sn = std::sin(a);
            // Turns a point about the centre before scaling: at 90 degrees the tip (0, -0.95) goes
            // to (0.95, 0), pointing right.
            auto turned = [&](float x, float y) { return at(x * cs - y * sn, x * sn + y * cs); };
            // The notch cuts deep, so the point reads as the tip at a glance, not as a triangle's base.
            const ImVec2 tip = turned(0, -0.95f), notch = turned(0, 0.3f);
            // The arrowhead is concave at the notch, so it is filled as two triangles that share
            // the line from tip to notch.
            list.AddTriangleFilled(tip, turned(-0.6f, 0.85f), notch, colour);
            list.AddTriangleFilled(tip, notch, turned(0.6f, 0.85f), colour);
            break;
        }
    }
}

}  // namespace present

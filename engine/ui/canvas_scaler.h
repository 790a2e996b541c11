#pragma once
// Scales an interface tree with the screen: on the root of the tree (the
// object whose RectTransform lays out on the screen itself) it makes the
// tree lay out on a screen of reference-resolution size and scales the
// result to the real one, so content authored at 1280 × 720 fits any window.
//
// Expand (the default) picks the smaller of the two ratios, so the whole
// reference rectangle stays on screen in landscape and portrait alike (a
// portrait phone gets a canvas taller than the reference); Shrink picks the
// larger; MatchWidthOrHeight blends the two ratios logarithmically by
// `matchWidthOrHeight` (0 the width's, 1 the height's). ByOrientation matches
// by the screen's orientation: landscape as Expand, portrait by the width alone,
// `portraitWidth` reference units across, so a phone held upright keeps its
// texts and buttons at a readable, touchable size (the tree's PortraitRects lay
// it out for that narrower canvas). Texts and every size in the tree scale with
// it (scaleFactor()).

#include "engine/core/enableable.h"
#include "engine/core/math.h"

namespace engine {

class CanvasScaler : public Enableable {
public:
    enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink, ByOrientation };

    Vector2 referenceResolution{1280, 720};
    ScreenMatchMode screenMatchMode = ScreenMatchMode::Expand;
    float matchWidthOrHeight = 0;
    /// ByOrientation: reference units across a portrait screen.
    float portraitWidth = 450;

    /// Screen pixels per reference unit on a screen of `screen` pixels; 1 for a useless reference.
    float scaleFactor(Vector2 screen) const;
};

class Transform;
/// The scale factor of the enabled CanvasScaler at the top of `t`'s interface tree, 1 when there is none.
float canvasScaleOf(const Transform& t, Vector2 screen);

}  // namespace engine

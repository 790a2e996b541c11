#pragma once
// The immediate-mode label pass. Code that draws labels calls GUI::Label
// during the pass; each call is kept as a LabelDraw record (rectangle, text,
// style name and the style's text colour at that moment). The windowed player
// draws the records and clears them once a frame; headless runs and tests read
// them instead.
//
// Styles live in the current skin and are found by name. A name the skin lacks
// gives the skin's fallback style "none" and one error line per missing name
// and skin, so a typo shows up once instead of every frame and never stops the pass.

#include <deque>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace engine {

struct GUIStyleState {
    Color textColor = Color::white();
};

/// A named text style; only the normal state exists so far.
struct GUIStyle {
    std::string name;
    GUIStyleState normal;
};

class GUISkin {
public:
    /// A skin holding the style "label".
    explicit GUISkin(std::string name = "default");

    const std::string& name() const { return m_name; }
    /// The style of that name, added (white text) if the skin lacks it.
    /// References stay valid while the skin lives.
    GUIStyle& addStyle(std::string_view name);
    /// nullptr when the skin lacks the name; never logs.
    GUIStyle* findStyle(std::string_view name);
    /// The style of that name, or the fallback style "none" with an error line
    /// the first time this skin is asked for that name.
    GUIStyle& getStyle(std::string_view name);

private:
    std::string m_name;
    std::deque<GUIStyle> m_styles;  // a deque keeps references stable as styles are added
    GUIStyle m_fallback{"none", {}};
    std::set<std::string, std::less<>> m_reportedMissing;
};

/// One label drawn during the pass.
struct LabelDraw {
    Rect position;
    std::string text;
    std::string style;  ///< name of the style used ("none" for the fallback)
    Color textColor;    ///< the style's normal text colour when drawn
    friend bool operator==(const LabelDraw&, const LabelDraw&) = default;
};

class GUI {
public:
    /// The current skin (a default one until set); reset between tests.
    static GUISkin& skin();
    static void setSkin(GUISkin skin);

    /// Draws with the current skin's style "label".
    static void Label(Rect position, std::string_view text);
    /// Draws with the current skin's style of that name (looked up now).
    static void Label(Rect position, std::string_view text, std::string_view style);
    static void Label(Rect position, std::string_view text, const GUIStyle& style);

    /// Labels drawn since the last clear, in order.
    static const std::vector<LabelDraw>& labelDraws();
    /// Hands the records over and clears them (the player's once-a-frame call).
    static std::vector<LabelDraw> takeLabelDraws();
    static void clearLabelDraws();
};

}  // namespace engine

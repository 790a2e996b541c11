/*
 * Collects label draws as records instead of painting them, and resolves style names against one
 * current skin. A Label call by name looks the style up in the skin, then appends a record to a
 * shared list that stays until it is taken or cleared.
 */
#include "engine/ui/gui.h"

#include <utility>

#include "engine/core/log.h"
#include "engine/core/statics.h"

namespace engine {

namespace {
// Built on first use so that any static initialiser may draw.
Static<GUISkin>& currentSkin() {
    static Static<GUISkin> skin{GUISkin{}};
    return skin;
}

Static<std::vector<LabelDraw>>& draws() {
    static Static<std::vector<LabelDraw>> records;
    return records;
}
}  // namespace

GUISkin::GUISkin(std::string name) : m_name(std::move(name)) { addStyle("label"); }

GUIStyle& GUISkin::addStyle(std::string_view name) {
    // Adding a name twice returns the first style with its colour untouched, so names stay unique
    // in the skin.
    if (GUIStyle* existing = findStyle(name)) return *existing;
    return m_styles.emplace_back(GUIStyle{std::string(name), {}});
}

GUIStyle* GUISkin::findStyle(std::string_view name) {
    for (GUIStyle& style : m_styles)
        if (style.name == name) return &style;
    return nullptr;
}

GUIStyle& GUISkin::getStyle(std::string_view name) {
    if (GUIStyle* style = findStyle(name)) return *style;
    // insert reports true only for a name new to the set, which limits the log to one line. The
    // set belongs to the skin, so a freshly built skin reports its misses again.
    if (m_reportedMissing.insert(std::string(name)).second)
        Log::error("GUI: skin \"" + m_name + "\" has no style \"" + std::string(name) + "\"; using \"none\"");
    return m_fallback;
}

GUISkin& GUI::skin() { return currentSkin().get(); }

void GUI::setSkin(GUISkin skin) { currentSkin() = std::move(skin); }

void GUI::Label(Rect position, std::string_view text) { Label(position, text, "label"); }

void GUI::Label(Rect position, std::string_view text, std::string_view style) {
    Label(position, text, skin().getStyle(style));
}

void GUI::Label(Rect position, std::string_view text, const GUIStyle& style) {
    // Text, style name and colour are copied, so the record doesn't depend on the caller's string
    // or on later style changes.
    draws()->push_back({position, std::string(text), style.name, style.normal.textColor});
}

const std::vector<LabelDraw>& GUI::labelDraws() { return draws().get(); }

std::vector<LabelDraw> GUI::takeLabelDraws() { return std::exchange(draws().get(), {}); }

void GUI::clearLabelDraws() { draws()->clear(); }

}  // namespace engine

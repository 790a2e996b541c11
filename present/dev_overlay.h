#pragma once
// The developer overlay: Dear ImGui windows over the game, toggled by F1 or
// the backquote key in the window. It shows what a maintainer would
// otherwise read from logs and dumps:
//  - frame times (the last 240 frames, and the renderer's own share),
//  - the object tree, with every registered field of every component of the
//    selected object, each editable (typed widgets for numbers, flags,
//    vectors and colours, the field's text form for everything else),
//  - the live settings (the static fields of AdController, and of every other
//    class that has statics), editable the same way,
//  - the stored settings keys, editable and removable,
//  - the log, newest last, with a filter.
// Edits go through the property registry and the settings store, so a bad
// value is refused with the registry's reason and nothing else changes.

#include <cstddef>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/log.h"

namespace engine {
class Value;
class World;
class GameObject;
class Component;
struct FieldInfo;
struct StaticFieldInfo;
}  // namespace engine

namespace present {

struct SceneStats;

class DevOverlay {
public:
    static constexpr std::size_t kFrames = 240;
    static constexpr std::size_t kLogLines = 2000;
    /// The class whose statics are the live settings, shown first and open.
    static constexpr const char* kLiveSettingsClass = "AdController";

    /// Starts listening to the log at once, so the overlay shows lines from before it was first opened.
    DevOverlay();
    ~DevOverlay();
    DevOverlay(const DevOverlay&) = delete;
    DevOverlay& operator=(const DevOverlay&) = delete;

    bool visible() const { return m_visible; }
    void setVisible(bool visible) { m_visible = visible; }
    void toggle() { m_visible = !m_visible; }

    /// One frame's length and the time the picture took to draw (seconds).
    void recordFrame(double frameSeconds, double drawSeconds);
    /// The ImGui windows, inside an ImGui frame; nothing while hidden.
    void draw(engine::World& world, const SceneStats& stats);

    /// The object the inspector shows (tests pick one).
    void select(engine::GameObject* object);
    engine::GameObject* selected() const;
    /// The last refused edit's reason (empty after a good one).
    const std::string& lastEditError() const { return m_editError; }

    /// What the inspector's widgets do with an edit: a typed value is set as it is, text typed
    /// into a field of another type is parsed as that field's text form. False with the
    /// registry's reason, the field unchanged.
    static bool applyField(engine::Component& component, const engine::FieldInfo& field, const engine::Value& edited,
                           std::string& error);
    static bool applyStatic(const std::string& cls, const engine::StaticFieldInfo& field, const engine::Value& edited,
                            std::string& error);

private:
    void drawFrames(const SceneStats& stats);
    void drawQuality(engine::World& world);
    int m_lastParticles = 0;
    void drawTree(engine::World& world);
    void drawNode(engine::GameObject& object);
    void drawInspector();
    /// True when a field was edited (the rest of the object waits for the next frame).
    bool drawComponent(engine::Component& component, int index);
    bool drawField(engine::Component& component, const engine::FieldInfo& field);
    void drawStatics();
    void drawStaticField(const std::string& cls, const engine::StaticFieldInfo& field);
    void drawStore();
    void drawLog();

    bool m_visible = false;
    std::deque<float> m_frames, m_draws;  // milliseconds
    int m_sink = -1;
    std::mutex m_logMutex;
    std::deque<engine::LogLine> m_log;
    bool m_logGrew = false, m_followLog = true;
    std::string m_logFilter;
    engine::Ref<engine::GameObject> m_selected;
    // Text being typed into a field, by widget id, until Enter applies it.
    std::map<std::string, std::string> m_drafts;
    std::string m_editError;
    std::string m_newKey, m_newValue;
    int m_newType = 0;
};

}  // namespace present

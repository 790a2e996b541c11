/*
 * Draws the developer windows with ImGui: frame times, the object tree, an inspector with live
 * settings and stored keys, and the log. Frame times and log lines gather all the time, through
 * recordFrame and a log sink, while draw reads them only when the overlay is visible. The tree
 * sets the selection that the inspector reads back. Field widgets go through editValue, which
 * reports a change as a Value; applyField or applyStatic then hands it to the property registry.
 * Half-typed texts share one draft map and refused edits share one error line, shown under the
 * inspector's tabs.
 */
#include "present/dev_overlay.h"

#include <algorithm>
#include <cstdio>
#include <numeric>

#include <imgui.h>
#include <imgui_stdlib.h>

#include "engine/core/game_object.h"
#include "engine/core/property_registry.h"
#include "engine/core/world.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_quality.h"
#include "engine/store/settings_store.h"
#include "present/scene_renderer.h"
#include "progression/user_settings.h"

namespace present {

namespace {

const ImVec4 kErrorColour(1.0f, 0.45f, 0.4f, 1.0f);

// Takes a copy because nth_element reorders what it works on. It places only the middle element,
// which is cheaper than a full sort. With an even count the upper of the two middle values is
// returned: for 1, 2, 3, 4 the index is 4 / 2 = 2, so the result is 3. An empty history gives 0,
// which callers must not divide by.
float medianOf(const std::deque<float>& values) {
    if (values.empty()) return 0;
    std::vector<float> v(values.begin(), values.end());
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

// Joins the owner's address and the field name, so the same field on two components of one class
// keeps two separate drafts. The id holds only as long as the owner stays at that address.
std::string widgetId(const void* owner, const std::string& name) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%p/", owner);
    return buffer + name;
}

/// One editor for a value of `type`: typed widgets where ImGui has one, the
/// text form (applied on Enter) for the rest. Returns true with `out` set when
/// the user changed the value this frame.
bool editValue(const char* label, const engine::FieldType& type, const engine::Value& current, engine::Value& out,
               std::map<std::string, std::string>& drafts, const std::string& id) {
    using engine::ValueKind;
    switch (type.kind) {
        case ValueKind::Bool: {
            const bool* b = current.as<bool>();
            // A value that does not hold the expected type reads as a null pointer here and in the
            // cases below; the widget then starts from false or zero instead of dereferencing it.
            bool v = b && *b;
            // The comma operator stores the new value in out first and then returns true.
            if (ImGui::Checkbox(label, &v)) return out = engine::Value(v), true;
            return false;
        }
        case ValueKind::Int: {
            const std::int64_t* i = current.as<std::int64_t>();
            int v = i ? static_cast<int>(*i) : 0;
            if (ImGui::InputInt(label, &v, 1, 10, ImGuiInputTextFlags_EnterReturnsTrue)) return out = engine::Value(v), true;
            return false;
        }
        case ValueKind::Float: {
            const double* d = current.as<double>();
            float v = d ? static_cast<float>(*d) : 0;
            // A minimum and maximum that are both 0 mean no limits to ImGui. The drag reports true
            // on every frame the value moves, so the edit takes effect while the mouse is still
            // held, unlike the integer field, which waits for Enter.
            if (ImGui::DragFloat(label, &v, 0.05f, 0, 0, "%.3f")) return out = engine::Value(v), true;
            return false;
        }
        case ValueKind::Vector2: {
            const engine::Vector2* p = current.as<engine::Vector2>();
            float v[2] = {p ? p->x : 0, p ? p->y : 0};
            if (ImGui::DragFloat2(label, v, 0.05f)) return out = engine::Value(engine::Vector2{v[0], v[1]}), true;
            return false;
        }
        case ValueKind::Vector3: {
            const engine::Vector3* p = current.as<engine::Vector3>();
            float v[3] = {p ? p->x : 0, p ? p->y : 0, p ? p->z : 0};
            if (ImGui::DragFloat3(label, v, 0.05f)) return out = engine::Value(engine::Vector3{v[0], v[1], v[2]}), true;
            return false;
        }
        case ValueKind::Color: {
            const engine::Color* c = current.as<engine::Color>();
            // A missing colour starts opaque black: alpha falls back to 1 while the other channels
            // fall back to 0.
            float v[4] = {c ? c->r : 0, c ? c->g : 0, c ? c->b : 0, c ? c->a : 1};
            if (ImGui::ColorEdit4(label, v, ImGuiColorEditFlags_Float))
                return out = engine::Value(engine::Color{v[0], v[1], v[2], v[3]}), true;
            return false;
        }
        // Kinds without a widget of their own leave the switch and share the text field below.
        default: break;
    }
    // Texts, enums, rotations, references, assets, lists and records: their text form.
    // While the field is being typed in, ImGui holds the text; the draft only carries it between frames.
    auto it = drafts.find(id);
    // A draft wins over the current value, so a value the game changes in the meantime does not
    // overwrite what is being typed.
    std::string buffer = it != drafts.end() ? it->second : engine::formatValue(current);
    bool entered = ImGui::InputText(label, &buffer, ImGuiInputTextFlags_EnterReturnsTrue);
    // The draft lives only while the field has focus. Enter erases it because the text is handed
    // on, and leaving the field without Enter erases it too, so the next frame shows the object's
    // current value again.
    if (ImGui::IsItemActive() && !entered)
        drafts[id] = buffer;
    else
        drafts.erase(id);
    if (entered) {
        // The result is a string even when the field is, say, an enum. applyField and applyStatic
        // rely on that to tell text that needs parsing from a typed value.
        out = engine::Value(buffer);
        return true;
    }
    return false;
}

}  // namespace

DevOverlay::DevOverlay() {
    // The sink captures this, so the overlay must stay at one address; the deleted copy operations
    // keep it there. The lock guards m_log and m_logGrew, which drawLog reads under the same
    // mutex. Each call adds one line, so dropping one from the front is enough to hold the
    // kLogLines limit.
    m_sink = engine::Log::addSink([this](const engine::LogLine& line) {
        std::lock_guard lock(m_logMutex);
        m_log.push_back(line);
        if (m_log.size() > kLogLines) m_log.pop_front();
        m_logGrew = true;
    });
}

// Must run before the members go away: a line logged later would otherwise be written through a
// dangling this.
DevOverlay::~DevOverlay() { engine::Log::removeSink(m_sink); }

void DevOverlay::recordFrame(double frameSeconds, double drawSeconds) {
    m_frames.push_back(static_cast<float>(frameSeconds * 1000));
    m_draws.push_back(static_cast<float>(drawSeconds * 1000));
    while (m_frames.size() > kFrames) m_frames.pop_front();
    while (m_draws.size() > kFrames) m_draws.pop_front();
}

void DevOverlay::select(engine::GameObject* object) { m_selected = engine::Ref<engine::GameObject>(object); }
engine::GameObject* DevOverlay::selected() const { return m_selected.get(); }

void DevOverlay::draw(engine::World& world, const SceneStats& stats) {
    // Hiding stops only the drawing; frame times and log lines are still collected for the next
    // time the overlay opens.
    if (!m_visible) return;
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    const float w = display.x, h = display.y;
    // FirstUseEver applies these positions and sizes only when ImGui has none remembered for the
    // window, so a layout the user has arranged is kept. On a 1280 by 720 display this window is
    // 420 by 190 at (8, 8), and the Objects window starts at y = 206, leaving a gap of 8.
    ImGui::SetNextWindowPos(ImVec2(8, 8), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(std::min(420.0f, w * 0.45f), std::min(190.0f, h * 0.3f)), ImGuiCond_FirstUseEver);
    // Kept in a member because drawQuality is given the world but not the scene statistics.
    m_lastParticles = stats.particles;
    if (ImGui::Begin("Frames")) {
        drawFrames(stats);
        drawQuality(world);
    }
    // ImGui wants End after every Begin, even one that returned false for a collapsed window. The
    // tab bar and tab items below differ: their End calls belong only to a Begin that returned
    // true.
    ImGui::End();

    ImGui::SetNextWindowPos(ImVec2(8, std::min(206.0f, h * 0.3f + 16)), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(std::min(420.0f, w * 0.45f), std::max(120.0f, h * 0.62f - 16)),
                             ImGuiCond_FirstUseEver);
    if (ImGui::Begin("Objects")) drawTree(world);
    ImGui::End();

    // Anchors the window to the right edge: at a width of 1280, x is 1280 - 468 = 812 and the
    // width 460, which ends 8 short of the edge. On narrow displays the window starts at the
    // middle instead, so it stays clear of the left column.
    ImGui::SetNextWindowPos(ImVec2(std::max(w - 468, w * 0.5f), 8), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(std::min(460.0f, w * 0.5f - 8), std::max(120.0f, h * 0.6f)), ImGuiCond_FirstUseEver);
    if (ImGui::Begin("Inspector")) {
        if (ImGui::BeginTabBar("tabs")) {
            if (ImGui::BeginTabItem("Object")) {
                drawInspector();
                ImGui::EndTabItem();
            }
            if (ImGui::BeginTabItem("Live settings")) {
                drawStatics();
                ImGui::EndTabItem();
            }
            if (ImGui::BeginTabItem("Stored keys")) {
                drawStore();
                ImGui::EndTabItem();
            }
            ImGui::EndTabBar();
        }
        // Drawn outside the tab items, so a refused edit stays readable after a change of tab.
        if (!m_editError.empty()) ImGui::TextColored(kErrorColour, "%s", m_editError.c_str());
    }
    ImGui::End();

    ImGui::SetNextWindowPos(ImVec2(std::max(w - 468, w * 0.5f), h * 0.6f + 16), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(std::min(460.0f, w * 0.5f - 8), std::max(100.0f, h * 0.4f - 24)),
                             ImGuiCond_FirstUseEver);
    if (ImGui::Begin("Log")) drawLog();
    ImGui::End();
}

void DevOverlay::drawFrames(const SceneStats& stats) {
    // PlotLines needs contiguous floats and a deque does not store them that way, hence the
    // copies.
    std::vector<float> frames(m_frames.begin(), m_frames.end()), draws(m_draws.begin(), m_draws.end());
    float worst = frames.empty() ? 0 : *std::max_element(frames.begin(), frames.end());
    float median = medianOf(m_frames), drawMedian = medianOf(m_draws);
    // The median guards the division: before the first recorded frame it is 0 and the rate prints
    // as 0. A median of 20 ms shows 50 fps, and a drawing median of 5 ms then shows 25% of the
    // frame.
    ImGui::Text("frame %.1f ms median, %.1f ms worst (%.0f fps)", median, worst, median > 0 ? 1000 / median : 0);
    ImGui::Text("drawing %.2f ms median (%.0f%% of the frame)", drawMedian, median > 0 ? 100 * drawMedian / median : 0);
    ImGui::Text("%d draw calls, %d renderers in %d batches, %d cameras", stats.drawCalls, stats.instances,
                stats.batches, stats.cameras);
    ImGui::Text("%lld triangles drawn, %d instances out of view", stats.triangles, stats.culled);
    // Both plots share this scale, so their heights compare directly. It is at least 34 ms, which
    // keeps small jitter from filling the graph; a worst frame of 50 ms raises it to 55.
    float top = std::max(34.0f, worst * 1.1f);
    const float width = ImGui::GetContentRegionAvail().x;
    if (!frames.empty()) {
        ImGui::PlotLines("##frames", frames.data(), static_cast<int>(frames.size()), 0, "frame ms", 0, top,
                         ImVec2(width, 48));
        ImGui::PlotLines("##draws", draws.data(), static_cast<int>(draws.size()), 0, "drawing ms", 0, top,
                         ImVec2(width, 32));
    }
}

void DevOverlay::drawTree(engine::World& world) {
    ImGui::TextDisabled("%s: click an object to inspect it", world.scenes().activeSceneName().c_str());
    for (engine::GameObject* root : world.roots()) drawNode(*root);
}

// Draws one object and recurses into its children while its node is open. The walk only changes
// the selection, not the hierarchy, so the reference to the child list stays valid throughout.
void DevOverlay::drawNode(engine::GameObject& object) {
    const auto& children = object.transform().children();
    ImGuiTreeNodeFlags flags = ImGuiTreeNodeFlags_OpenOnArrow | ImGuiTreeNodeFlags_SpanAvailWidth;
    if (children.empty()) flags |= ImGuiTreeNodeFlags_Leaf;
    if (m_selected.get() == &object) flags |= ImGuiTreeNodeFlags_Selected;
    // The colour is popped right after the node's own label, under the same condition as the push,
    // so ImGui's style stack stays balanced and each child picks its own colour.
    if (!object.activeInHierarchy()) ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
    // The object's address is the ImGui id, so siblings with equal names open and close
    // independently.
    bool open = ImGui::TreeNodeEx(&object, flags, "%s", object.name().c_str());
    if (!object.activeInHierarchy()) ImGui::PopStyleColor();
    // This must directly follow the node, since ImGui's item queries refer to the last item
    // submitted. A click that opened or closed the node does not count as a selection.
    if (ImGui::IsItemClicked() && !ImGui::IsItemToggledOpen()) select(&object);
    if (open) {
        for (engine::Transform* child : children) drawNode(child->gameObject());
        ImGui::TreePop();
    }
}

void DevOverlay::drawInspector() {
    engine::GameObject* object = m_selected.get();
    if (!object) {
        ImGui::TextDisabled("no object selected");
        return;
    }
    ImGui::Text("%s", engine::objectPath(*object).c_str());
    bool active = object->activeSelf();
    if (ImGui::Checkbox("active", &active)) {
        object->setActive(active);
        return;  // its behaviours ran: the fields show again next frame
    }
    ImGui::SameLine();
    ImGui::TextDisabled("tag %s, %s in the hierarchy", object->tag().c_str(),
                        object->activeInHierarchy() ? "active" : "inactive");
    // An edit can run the object's own code (enabling a behaviour wakes it), which may add
    // components: the rest waits for the next frame.
    std::vector<engine::Component*> components;
    for (const auto& component : object->components()) components.push_back(component.get());
    int index = 0;
    // After an edit the gathered pointers may no longer match the object, so a true result ends
    // the loop at once.
    for (engine::Component* component : components)
        if (drawComponent(*component, index++)) break;
}

bool DevOverlay::drawComponent(engine::Component& component, int index) {
    const engine::PropertyRegistry& registry = engine::PropertyRegistry::global();
    const engine::ClassInfo* cls = registry.classOf(component);
    // ImGui hides what follows ## but includes it in the id, so two components of one class,
    // ending in ##0 and ##1, fold separately.
    std::string title = (cls ? cls->name : component.typeName()) + "##" + std::to_string(index);
    if (!ImGui::CollapsingHeader(title.c_str(), ImGuiTreeNodeFlags_DefaultOpen)) return false;
    if (!cls) {
        ImGui::TextDisabled("no registered fields");
        return false;
    }
    // Scopes the field widgets to this component, because equal field names would otherwise share
    // an id. An edit leaves the loop by break and not by return, so PopID still runs.
    ImGui::PushID(&component);
    bool edited = false;
    for (const engine::FieldInfo* field : registry.fields(*cls))
        if ((edited = drawField(component, *field))) break;
    ImGui::PopID();
    return edited;
}

bool DevOverlay::drawField(engine::Component& component, const engine::FieldInfo& field) {
    engine::Value current = field.get(component);
    engine::Value edited;
    std::string id = widgetId(&component, field.name);
    // Without an edit, the last ImGui item is still the field's widget, which is what the hover
    // test for the tooltip refers to.
    if (!editValue(field.name.c_str(), field.type, current, edited, m_drafts, id)) {
        if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", field.type.describe().c_str());
        return false;
    }
    std::string error;
    // A successful edit clears the message, even one left by another field. A refused edit still
    // returns true, so the remaining fields wait for the next frame in either case.
    m_editError = applyField(component, field, edited, error) ? std::string() : field.name + ": " + error;
    return true;
}

bool DevOverlay::applyField(engine::Component& component, const engine::FieldInfo& field, const engine::Value& edited,
                            std::string& error) {
    const engine::PropertyRegistry& registry = engine::PropertyRegistry::global();
    // Text typed for a vector list or an enum is a string aimed at another kind, so setText parses
    // it. A Text field takes its string unparsed through set, as do the typed values from the
    // widgets.
    return edited.is<std::string>() && field.type.kind != engine::ValueKind::Text
               ? registry.setText(component, field.name, *edited.as<std::string>(), error)
               : registry.set(component, field.name, edited, error);
}

bool DevOverlay::applyStatic(const std::string& cls, const engine::StaticFieldInfo& field, const engine::Value& edited,
                             std::string& error) {
    const engine::PropertyRegistry& registry = engine::PropertyRegistry::global();
    // The same choice as in applyField, but the field is found by class name because a static has
    // no instance.
    return edited.is<std::string>() && field.type.kind != engine::ValueKind::Text
               ? registry.setStaticText(cls, field.name, *edited.as<std::string>(), error)
               : registry.setStatic(cls, field.name, edited, error);
}

void DevOverlay::drawStatics() {
    const engine::PropertyRegistry& registry = engine::PropertyRegistry::global();
    std::vector<std::string> classes = registry.classNames();
    // The live settings first and open; every other class with statics after them.
    std::stable_partition(classes.begin(), classes.end(), [](const std::string& c) { return c == kLiveSettingsClass; });
    for (const std::string& name : classes) {
        const engine::ClassInfo* cls = registry.findClass(name);
        if (!cls || cls->statics.empty()) continue;
        ImGuiTreeNodeFlags flags = name == kLiveSettingsClass ? ImGuiTreeNodeFlags_DefaultOpen : 0;
        if (!ImGui::CollapsingHeader(name.c_str(), flags)) continue;
        // Keeps equally named statics of two open classes apart in ImGui's id space.
        ImGui::PushID(name.c_str());
        for (const engine::StaticFieldInfo& field : cls->statics) drawStaticField(name, field);
        ImGui::PopID();
    }
}

void DevOverlay::drawStaticField(const std::string& cls, const engine::StaticFieldInfo& field) {
    engine::Value current = field.get();
    engine::Value edited;
    // Class and field name make the draft key here, while component fields start with an address
    // and stored strings with store/, since all three use the same map.
    std::string id = cls + "." + field.name;
    if (!editValue(field.name.c_str(), field.type, current, edited, m_drafts, id)) return;
    std::string error;
    m_editError = applyStatic(cls, field, edited, error) ? std::string() : id + ": " + error;
}

void DevOverlay::drawStore() {
    engine::SettingsStore& store = engine::Settings::store();
    // Indexed by the entry's Type in the tooltip and by m_newType in the add row, so the order
    // must match both the enum and the branches below.
    const char* typeNames[] = {"int", "float", "string"};
    // A local list, so writing or removing a key inside the loop does not disturb the iteration. A
    // removed key is gone from the table in the next frame.
    std::vector<engine::SettingsStore::Entry> entries = store.entries();
    ImGui::TextDisabled("%zu keys%s%s", entries.size(), store.file().empty() ? " (in memory)" : " in ",
                        store.file().string().c_str());
    if (ImGui::BeginTable("store", 3, ImGuiTableFlags_RowBg | ImGuiTableFlags_BordersInnerV | ImGuiTableFlags_Resizable)) {
        ImGui::TableSetupColumn("key");
        ImGui::TableSetupColumn("value", ImGuiTableColumnFlags_WidthStretch);
        ImGui::TableSetupColumn("", ImGuiTableColumnFlags_WidthFixed, 24);
        for (const auto& entry : entries) {
            // Every row uses the same hidden label ##v and the same x button; the key on the id
            // stack tells them apart.
            ImGui::PushID(entry.key.c_str());
            ImGui::TableNextRow();
            ImGui::TableNextColumn();
            ImGui::Text("%s", entry.key.c_str());
            ImGui::TableNextColumn();
            ImGui::SetNextItemWidth(-1);
            bool ok = true;
            switch (entry.type) {
                case engine::SettingsStore::Type::Int: {
                    int v = entry.i;
                    if (ImGui::InputInt("##v", &v, 0, 0, ImGuiInputTextFlags_EnterReturnsTrue))
                        ok = store.setInt(entry.key, v);
                    break;
                }
                case engine::SettingsStore::Type::Float: {
                    float v = entry.f;
                    if (ImGui::InputFloat("##v", &v, 0, 0, "%.3f", ImGuiInputTextFlags_EnterReturnsTrue))
                        ok = store.setFloat(entry.key, v);
                    break;
                }
                case engine::SettingsStore::Type::String: {
                    std::string id = "store/" + entry.key;
                    auto it = m_drafts.find(id);
                    // The same draft scheme as in editValue: typed text is carried between frames
                    // while the field is active and dropped when it loses focus without Enter.
                    std::string buffer = it != m_drafts.end() ? it->second : entry.s;
                    bool entered = ImGui::InputText("##v", &buffer, ImGuiInputTextFlags_EnterReturnsTrue);
                    if (ImGui::IsItemActive() && !entered)
                        m_drafts[id] = buffer;
                    else
                        m_drafts.erase(id);
                    if (entered) ok = store.setString(entry.key, buffer);
                    break;
                }
            }
            if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", typeNames[static_cast<int>(entry.type)]);
            ImGui::TableNextColumn();
            if (ImGui::SmallButton("x")) ok = store.remove(entry.key);
            // ok is also true for a row nobody touched, so success keeps the old message. Clearing
            // it here would wipe a refusal as soon as the next row was drawn.
            m_editError = ok ? m_editError : "the store refused the write of " + entry.key;
            ImGui::PopID();
        }
        ImGui::EndTable();
    }
    ImGui::Separator();
    ImGui::SetNextItemWidth(110);
    ImGui::InputText("##newkey", &m_newKey);
    ImGui::SameLine();
    ImGui::SetNextItemWidth(70);
    ImGui::Combo("##newtype", &m_newType, typeNames, 3);
    ImGui::SameLine();
    ImGui::SetNextItemWidth(110);
    ImGui::InputText("##newvalue", &m_newValue);
    ImGui::SameLine();
    if (ImGui::Button("add") && !m_newKey.empty()) {
        bool ok = false;
        char* end = nullptr;
        if (m_newType == 0) {
            long v = std::strtol(m_newValue.c_str(), &end, 10);
            // The whole text must be a number: for 12x parsing stops at the x and the key is not
            // written. Empty text needs its own test, because there end already points at the
            // terminator. The range test comes before the narrowing cast, and setInt runs only
            // once all the checks pass.
            ok = end && *end == 0 && !m_newValue.empty() && v >= INT32_MIN && v <= INT32_MAX &&
                 store.setInt(m_newKey, static_cast<std::int32_t>(v));
        } else if (m_newType == 1) {
            float v = std::strtof(m_newValue.c_str(), &end);
            ok = end && *end == 0 && !m_newValue.empty() && store.setFloat(m_newKey, v);
        } else {
            ok = store.setString(m_newKey, m_newValue);
        }
        m_editError = ok ? std::string() : "'" + m_newValue + "' is not a " + typeNames[m_newType] + " for " + m_newKey;
    }
}

void DevOverlay::drawLog() {
    ImGui::SetNextItemWidth(-1);
    ImGui::InputTextWithHint("##filter", "filter", &m_logFilter);
    ImGui::BeginChild("lines", ImVec2(0, 0), false, ImGuiWindowFlags_HorizontalScrollbar);
    bool grew;
    {
        // Held while the lines are drawn, so the deque cannot change under the loop. The sink
        // locks the same non-recursive mutex, so code in this block should not log.
        std::lock_guard lock(m_logMutex);
        for (const engine::LogLine& line : m_log) {
            // The filter is a case-sensitive substring test on the line's own text, not on the
            // formatted version shown.
            if (!m_logFilter.empty() && line.text.find(m_logFilter) == std::string::npos) continue;
            std::string text = engine::Log::format(line);
            if (line.level == engine::LogLevel::Error)
                ImGui::TextColored(kErrorColour, "%s", text.c_str());
            else
                ImGui::TextUnformatted(text.c_str());
        }
        // Takes the flag and resets it under the lock, so a line arriving after this block counts
        // as growth in the next frame.
        grew = m_logGrew;
        m_logGrew = false;
    }
    // Follow the newest line until the reader scrolls up; back at the bottom it follows again.
    if (ImGui::IsWindowHovered() && ImGui::GetIO().MouseWheel > 0)
        m_followLog = false;
    else if (ImGui::GetScrollMaxY() > 0 && ImGui::GetScrollY() >= ImGui::GetScrollMaxY() - 4)
        m_followLog = true;
    // The cursor now stands after the last line, and 1.0 aligns that spot with the bottom of the
    // view. The growth flag is needed because ImGui's maximum scroll still describes the content
    // laid out earlier, without the newest lines.
    if (m_followLog && (grew || ImGui::GetScrollY() < ImGui::GetScrollMaxY())) ImGui::SetScrollHereY(1.0f);
    ImGui::EndChild();
}

// The level in force and a switch for it: the switch writes the stored setting, which the game
// follows in its next frame (the settings page writes the same key).
void DevOverlay::drawQuality(engine::World& world) {
    const auto* quality = world.findSubsystem<engine::RenderQuality>();
    // A world without the quality subsystem is shown as High.
    const engine::Quality now = quality ? quality->level() : engine::Quality::High;
    ImGui::Text("Quality: %s", std::string(engine::qualityName(now)).c_str());
    for (engine::Quality q : {engine::Quality::Low, engine::Quality::Medium, engine::Quality::High}) {
        ImGui::SameLine();
        const std::string name(engine::qualityName(q));
        // The selected button follows the level in force and not the stored text, so a click shows
        // as selected only once the level has changed.
        if (ImGui::RadioButton(name.c_str(), q == now)) engine::Settings::setString(user_settings::kQuality, name);
    }
    if (const auto* particles = world.findSubsystem<engine::ParticleSystem>())
        ImGui::Text("%zu particles live (cap %zu), %d drawn", particles->liveParticles(), particles->worldCap(),
                    m_lastParticles);
}

}  // namespace present

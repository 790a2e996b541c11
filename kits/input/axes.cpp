/*
 * Answers named axis and button queries by combining the current world's keyboard with values set
 * by named sources, and turns pointer movement into per-frame aim axes. Movement passes through
 * two stages: moves add to a pending sum, and the first aim read of a later frame takes that sum
 * and holds it for the rest of the frame. Virtual values stay in the shared state until their
 * source overwrites or clears them. While a modal page is open, known axes read 0 and known
 * buttons read false.
 */
#include "kits/input/axes.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/statics.h"
#include "engine/core/world.h"
#include "engine/device/input.h"
#include "engine/ui/modal_page.h"

namespace kits::input {

namespace {

using engine::KeyCode;

struct KeyAxis {
    std::string_view name;
    KeyCode negative[2];
    KeyCode positive[2];
};
constexpr KeyAxis kKeyAxes[] = {
    {"Horizontal", {KeyCode::A, KeyCode::LeftArrow}, {KeyCode::D, KeyCode::RightArrow}},
    {"Vertical", {KeyCode::S, KeyCode::DownArrow}, {KeyCode::W, KeyCode::UpArrow}},
};
// Axes::get tests these two names itself, so a new aim axis needs a branch there as well as an
// entry here.
constexpr std::string_view kAimAxes[] = {"MouseX", "MouseY"};

struct KeyButton {
    std::string_view name;
    KeyCode key;
};
constexpr KeyButton kKeyButtons[] = {
    {"Fire", KeyCode::LeftControl}, {"Jump", KeyCode::Space}, {"Run", KeyCode::LeftShift}, {"Reload", KeyCode::R}};

struct State {
    // (source, name) → value, ordered so sums repeat exactly.
    std::map<std::pair<std::string, std::string>, float, std::less<>> axes;
    std::map<std::pair<std::string, std::string>, bool, std::less<>> buttons;
    std::vector<std::pair<std::string, engine::Vector3>> aims;  // most recent last
    float pendingX = 0, pendingY = 0;  // pointer movement queued for the next frame
    long long pendingFor = 0;          // the frame that reads it
    float frameX = 0, frameY = 0;      // the movement the current frame reads
    // Starts below any frame number, so frame 0 also counts as new.
    long long pointerFrame = -1;
    float sensitivity = Pointer::kDefaultSensitivity;
    bool invertY = false;
    std::set<std::string, std::less<>> reported;
};
engine::Static<State> g_state{};

void reportUnknown(std::string_view kind, std::string_view name) {
    // Queries repeat every frame, so a name is logged only on its first insertion. The set holds
    // names without their kind: an axis and a button sharing an unknown name give one line.
    if (g_state->reported.insert(std::string(name)).second)
        engine::Log::error("input: unknown " + std::string(kind) + " '" + std::string(name) + "'");
}

bool held(KeyCode key) {
    engine::World* world = engine::World::currentOrNull();
    return world && world->input().getKey(key);
}

// The pointer movement belongs to the frame that first reads it.
void takePointerFrame() {
    engine::World* world = engine::World::currentOrNull();
    long long frame = world ? world->frameCount() : 0;
    State& s = g_state;
    // Later reads in the same frame keep the values already taken, so both aim axes and every
    // reader see the same movement.
    if (frame == s.pointerFrame) return;
    s.pointerFrame = frame;
    s.frameX = s.frameY = 0;
    // A move made during frame 7 is meant for frame 8. If frame 7 first reads after that move, it
    // gets 0 and the pending sum stays for frame 8.
    if (frame < s.pendingFor) return;
    s.frameX = std::exchange(s.pendingX, 0.0f);
    s.frameY = std::exchange(s.pendingY, 0.0f);
}

float virtualSum(std::string_view axis) {
    float sum = 0;
    for (const auto& [key, value] : g_state->axes)
        if (key.second == axis) sum += value;
    return sum;
}

}  // namespace

bool Axes::known(std::string_view axis) {
    for (const auto& a : kKeyAxes)
        if (a.name == axis) return true;
    return std::find(std::begin(kAimAxes), std::end(kAimAxes), axis) != std::end(kAimAxes);
}

float Axes::get(std::string_view axis) {
    // A page over the mission keeps every input from the world beneath it.
    const bool page = engine::ModalPage::modalOpen();
    for (const auto& a : kKeyAxes) {
        if (a.name != axis) continue;
        if (page) return 0;
        float value = 0;
        // Two keys for one direction count once, and opposite directions cancel. The clamp comes
        // after the virtual values: D with a virtual 0.5 gives 1.5 and reads 1, while A with 0.4
        // reads -0.6.
        if (held(a.negative[0]) || held(a.negative[1])) value -= 1;
        if (held(a.positive[0]) || held(a.positive[1])) value += 1;
        value += virtualSum(axis);
        return std::clamp(value, -1.0f, 1.0f);
    }
    if (axis == "MouseX" || axis == "MouseY") {
        // Taken before the page test, so movement read while a page is open is used up and does
        // not turn the view when the page closes.
        takePointerFrame();
        if (page) return 0;
        const State& s = g_state;
        const float moved = axis == "MouseX" ? s.frameX : (s.invertY ? -s.frameY : s.frameY);
        // Sensitivity and inversion apply to the pointer alone; virtual values are added as they
        // are, without a clamp. 10 pixels at 0.1 plus a virtual 2 read as 3.
        return moved * s.sensitivity + virtualSum(axis);
    }
    reportUnknown("axis", axis);
    return 0;
}

void Axes::setVirtual(std::string_view source, std::string_view axis, float value) {
    if (!known(axis)) return reportUnknown("axis", axis);
    // Storing 0 replaces the source's previous value, and keeps a NaN from spoiling the sum over
    // all sources.
    if (!std::isfinite(value)) value = 0;
    g_state->axes[{std::string(source), std::string(axis)}] = value;
}

// A source that goes away must be cleared, or its last axis values, held buttons and aim point
// keep acting.
void Axes::clearSource(std::string_view source) {
    State& s = g_state;
    std::erase_if(s.axes, [&](const auto& e) { return e.first.first == source; });
    std::erase_if(s.buttons, [&](const auto& e) { return e.first.first == source; });
    std::erase_if(s.aims, [&](const auto& e) { return e.first == source; });
}

bool Buttons::known(std::string_view button) {
    for (const auto& b : kKeyButtons)
        if (b.name == button) return true;
    return false;
}

bool Buttons::get(std::string_view button) {
    for (const auto& b : kKeyButtons) {
        if (b.name != button) continue;
        if (engine::ModalPage::modalOpen()) return false;
        if (held(b.key)) return true;
        // One source holding the button is enough; another source's false does not cancel it.
        for (const auto& [key, value] : g_state->buttons)
            if (key.second == button && value) return true;
        return false;
    }
    reportUnknown("button", button);
    return false;
}

void Buttons::setVirtual(std::string_view source, std::string_view button, bool value) {
    if (!known(button)) return reportUnknown("button", button);
    g_state->buttons[{std::string(source), std::string(button)}] = value;
}

void Pointer::move(float dx, float dy) {
    // One bad component rejects the whole move, since a NaN added to the pending sum would stay in
    // it until taken.
    if (!std::isfinite(dx) || !std::isfinite(dy)) return;
    engine::World* world = engine::World::currentOrNull();
    // Between frames the count is the last frame's: the next one reads it plus one.
    g_state->pendingFor = (world ? world->frameCount() : 0) + 1;
    g_state->pendingX += dx;
    g_state->pendingY += dy;
}

float Pointer::sensitivity() { return g_state->sensitivity; }

void Pointer::setInvertY(bool inverted) { g_state->invertY = inverted; }

bool Pointer::invertY() { return g_state->invertY; }

void Pointer::setSensitivity(float degreesPerPixel) {
    // Zero is accepted and stills the pointer; a negative or non-finite value leaves the previous
    // setting in place.
    if (std::isfinite(degreesPerPixel) && degreesPerPixel >= 0) g_state->sensitivity = degreesPerPixel;
}

void Pointer::setAimPoint(std::string_view source, std::optional<engine::Vector3> point) {
    auto& aims = g_state->aims;
    // Removing the old entry first keeps one point per source and makes a renewed point the most
    // recent. An empty or non-finite point only withdraws the source, so the latest remaining one
    // applies again.
    std::erase_if(aims, [&](const auto& e) { return e.first == source; });
    if (point && std::isfinite(point->x) && std::isfinite(point->y) && std::isfinite(point->z))
        aims.emplace_back(std::string(source), *point);
}

std::optional<engine::Vector3> Pointer::aimPoint() {
    const auto& aims = g_state->aims;
    if (aims.empty()) return std::nullopt;
    return aims.back().second;
}

}  // namespace kits::input

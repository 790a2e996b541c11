// `expect drawn` and `expect screen`: what the main camera shows, worked out as
// the renderer draws it, so scripts check the picture without reading images.

#include <cmath>
#include <string>
#include <vector>

#include "app/scenario_commands.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/device/screen.h"
#include "engine/render/camera.h"
#include "engine/render/camera_view.h"
#include "engine/render/renderer.h"
#include "engine/ui/canvas_scaler.h"

namespace app::scenario {

namespace {

// Appends the live renderers of o and of everything under it, a parent's before its children's. An
// object inactive in the hierarchy ends the walk, since its children are inactive with it, so an
// inactive target gives an empty list rather than an error.
void collectRenderers(engine::GameObject& o, std::vector<engine::Renderer*>& out) {
    if (!o.activeInHierarchy()) return;
    for (engine::Renderer* r : o.getComponents<engine::Renderer>())
        if (r->isLive()) out.push_back(r);
    for (engine::Transform* child : o.transform().children()) collectRenderers(child->gameObject(), out);
}

// Canvas units: the screen's pixels over the main canvas's scale, so a script
// reads the same numbers on any window size.
float canvasScale(engine::World& world) {
    engine::Vector2 screen{static_cast<float>(engine::Screen::width()), static_cast<float>(engine::Screen::height())};
    for (engine::GameObject* o : world.roots())
        if (auto* scaler = o->getComponent<engine::CanvasScaler>(); scaler && o->activeInHierarchy()) {
            // The caller divides by this factor, so a zero, negative, infinite or NaN one is
            // passed over for the next root. With no usable scaler the scale is 1 and canvas units
            // are pixels.
            float s = scaler->scaleFactor(screen);
            if (s > 0 && std::isfinite(s)) return s;
        }
    return 1;
}

// Returns the failure text, or nullopt with o and camera both non-null, so callers must test the
// result before using either. resolve() also finds inactive objects, so a hidden target is no
// failure here.
std::optional<std::string> targetOf(RunContext& x, const Command& c, const std::string& head, engine::GameObject*& o,
                                    engine::Camera*& camera) {
    Resolved target = resolve(x.world, c);
    if (!target.error.empty()) return head + ": " + target.error;
    o = target.objectOf();
    if (!o) return head + ": no object or class of that name";
    camera = engine::mainCamera(x.world);
    if (!camera) return head + ": no camera is live";
    return std::nullopt;
}

}  // namespace

std::optional<std::string> parseExpectDrawn(const CommandRow& row, const std::string& rest, Command& c) {
    std::string target, last;
    nameAndLastWord(rest, target, last);
    if (target.empty() || (last != "on" && last != "off")) return usage(row);
    // A leading quote makes parseTarget take the text whole: Car:2 is the third live Car (indexes
    // start at 0), while the same text in quotes is an object's name.
    bool quoted = trimmed(rest).starts_with('"');
    std::string error;
    if (!parseTarget(c, target, quoted, error)) return error;
    c.args = {target, last};
    return std::nullopt;
}

// One renderer in view is enough for "on". "off" needs none, so it also passes for an object that
// is inactive or has no renderers, but an unresolved target or a missing camera fails both.
std::optional<std::string> runExpectDrawn(RunContext& x, const Command& c) {
    const std::string head = "expect drawn " + c.args[0] + " " + c.args[1];
    engine::GameObject* o = nullptr;
    engine::Camera* camera = nullptr;
    if (auto failure = targetOf(x, c, head, o, camera)) return failure;
    std::vector<engine::Renderer*> renderers;
    collectRenderers(*o, renderers);
    int inView = 0;
    for (engine::Renderer* r : renderers)
        if (auto bounds = engine::drawnBounds(*r); bounds && engine::inView(*camera, *bounds)) ++inView;
    bool drawn = inView > 0;
    if (drawn == (c.args[1] == "on")) return std::nullopt;
    if (drawn) return head + ": " + std::to_string(inView) + " of its renderers are in view";
    return head + ": " + (renderers.empty() ? std::string("it has no live renderer") : "none of its " +
                                                  std::to_string(renderers.size()) + " renderers is in view");
}

// The 2 asks for x and y; the tolerance follows them, so exactly three numbers must come after the
// target.
std::optional<std::string> parseExpectScreen(const CommandRow& row, const std::string& rest, Command& c) {
    return parseTargetAt(row, rest, c, 2);
}

std::optional<std::string> runExpectScreen(RunContext& x, const Command& c) {
    const std::string head = "expect screen " + c.args[0] + " " + c.args[1] + " " + c.args[2] + " " + c.args[3];
    engine::GameObject* o = nullptr;
    engine::Camera* camera = nullptr;
    if (auto failure = targetOf(x, c, head, o, camera)) return failure;
    auto at = engine::worldToScreen(*camera, o->transform().position());
    if (!at) return head + ": " + o->name() + " is behind the camera";
    float scale = canvasScale(x.world);
    // At scale 2, a pixel position of 640 360 becomes 320 180; a script expecting 317 184 is then
    // 5 units off and needs a tolerance of at least 5.
    double px = at->x / scale, py = at->y / scale;
    double distance = std::hypot(px - c.point[0], py - c.point[1]);
    // Written as a negated <= so that a NaN distance fails the check instead of passing it.
    if (!(distance <= c.number))
        return head + ": " + o->name() + " is at " + formatNumber(px) + " " + formatNumber(py) + ", " +
               formatNumber(distance) + " away";
    return std::nullopt;
}

}  // namespace app::scenario

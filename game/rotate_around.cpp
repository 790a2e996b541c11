/*
 * Swings its object round the centre of the current spikes and the current hurricane while drawing
 * it inwards. Update finds both through their `mee` references each frame and does one whirl step
 * for each that exists. With both present, the second step starts from where the first left the
 * object.
 */
#include "game/rotate_around.h"

#include "engine/audio/sound.h"

#include "engine/core/property_registry.h"
#include "engine/core/time.h"
#include "game/harricane.h"
#include "game/spikes.h"
#include "kits/traffic/car_controller.h"

namespace {

constexpr float kDegreesPerSecond = 40;
constexpr float kClosingPerSecond = 2;

engine::Vector3 moveTowards(engine::Vector3 from, engine::Vector3 to, float maxStep) {
    const engine::Vector3 way = to - from;
    const float length = way.magnitude();
    // A target within one step is reached exactly instead of overshot, and a zero length never
    // gets to the division. From 1 unit away, a step of 0.04 covers 4% of the way.
    if (length <= maxStep || length == 0) return to;
    return from + way * (maxStep / length);
}

void whirl(engine::Transform& self, const engine::GameObject* center, float dt) {
    if (!center) return;
    const engine::Vector3 p = center->transform().position();
    // The axis points down, which makes a positive angle clockwise seen from above.
    const engine::Quaternion turn = engine::Quaternion::angleAxis(kDegreesPerSecond * dt, {0, -1, 0});
    const engine::Vector3 turned = p + turn * (self.position() - p);
    self.setRotation(turn * self.rotation());
    // Closing in on the centre's vertical line, not its point on the ground: a
    // car keeps riding at its own height over the road instead of sinking into it.
    const engine::Vector3 level{p.x, turned.y, p.z};
    self.setPosition(moveTowards(turned, level, kClosingPerSecond * dt));
}

}  // namespace

void RotateAround::Start() {
    engine::sound::at("whirl", transform().position(), 0.8f, 1, 140, name());
    if (auto* car = gameObject().getComponent<kits::traffic::CarController>()) car->isRotateScriptAttached = true;
}

void RotateAround::Update() {
    const float dt = engine::Time::deltaTime();
    if (Spikes* spikes = Spikes::mee->get()) whirl(transform(), spikes->centerObject.get(), dt);
    if (Harricane* hurricane = Harricane::mee->get()) whirl(transform(), hurricane->centerObject.get(), dt);
}

namespace {
const bool kRegistered = [] {
    engine::PropertyRegistry::global().add<RotateAround>("RotateAround", "Behaviour");
    return true;
}();
}  // namespace

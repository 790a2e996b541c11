#include "kits/shooter/power_button.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/ui/modal_page.h"
#include "engine/core/world.h"
#include "kits/shooter/health.h"
#include "kits/shooter/hero_motor.h"

namespace kits::shooter {

namespace {
std::vector<PowerButton*>& activeList() {
    static std::vector<PowerButton*> list;
    return list;
}

// The same test the bot makes: a mission runs while the hero's aiming point shows.
bool heroInPlay() {
    HeroMotor* motor = HeroMotor::instance->get();
    if (!motor) return false;
    if (auto* health = motor->gameObject().getComponent<Health>(); health && health->isDead()) return false;
    engine::Transform* marker = motor->aimMarker.get();
    return !marker || marker->gameObject().activeInHierarchy();
}
}  // namespace

const std::vector<PowerButton*>& PowerButton::all() { return activeList(); }

engine::Button* PowerButton::button() const { return gameObject().getComponent<engine::Button>(); }

void PowerButton::Start() {
    if (!button()) engine::Log::error("PowerButton " + name() + ": no Button on its object");
}

void PowerButton::OnEnable() {
    activeList().push_back(this);
    listen();
}

void PowerButton::listen() {
    if (m_listening) return;
    engine::Button* b = button();
    if (!b) return;
    // The bindings run the power; this listener runs after them, only on a click that went through.
    engine::Ref<PowerButton> self(this);
    b->listeners.push_back([self] {
        if (PowerButton* p = self.get()) p->used();
    });
    m_listening = true;
}

void PowerButton::OnDisable() { std::erase(activeList(), this); }

float PowerButton::remaining() const {
    engine::World* world = gameObject().world();
    double now = world ? world->time() : 0;
    return static_cast<float>(std::max(0.0, m_readyAt - now));
}

bool PowerButton::ready() const { return isActiveAndEnabled() && !cooling() && heroInPlay() && button(); }

// Paused, the cool-down would not run either: the power waits as well.
bool PowerButton::cooling() const {
    engine::World* world = gameObject().world();
    return remaining() > 0 || (world && world->timeScale() == 0);
}

void PowerButton::refresh() {
    // Looked up late: a button built in code gets its children after it wakes.
    if (!fill)
        for (engine::Transform* child : transform().children())
            if (child->gameObject().name() == "Cooldown") fill = child->gameObject().getComponent<engine::Image>();
    listen();
    // Only the cool-down holds the button: a tap may land between frames, right
    // after the tap that started the mission, before this behaviour saw the hero in play.
    if (engine::Button* b = button()) b->interactable = !cooling();
    if (engine::Image* shade = fill.get()) shade->setFillAmount(cooldown > 0 ? remaining() / cooldown : 0);
}

bool PowerButton::press() {
    refresh();
    engine::Button* b = button();
    return b && b->click();
}

void PowerButton::used() {
    engine::World* world = gameObject().world();
    m_readyAt = (world ? world->time() : 0) + cooldown;
    engine::Log::info(kUsedPrefix + powerName);
    refresh();
}

void PowerButton::Update() {
    refresh();
    if (key != engine::KeyCode::None && engine::Input::GetKeyDown(key) && heroInPlay() &&
        !engine::ModalPage::modalOpen())
        press();
}

}  // namespace kits::shooter

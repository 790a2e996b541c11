/*
 * Drives the hero from input once a frame: aim and turn, ground velocity and stamina, jump and
 * gravity, the move itself, then footsteps, animator and weapon. The order matters: the turn
 * decides what forward means without a camera, and the move refreshes the grounded flag that
 * landing, footsteps and the animator read. The jump test comes before the move, so it uses the
 * flag left by the previous frame.
 */
#include "kits/shooter/hero_motor.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/sound.h"

#include "engine/anim/animator.h"
#include "engine/core/world.h"
#include "engine/physics/character_controller.h"
#include "kits/input/axes.h"
#include "kits/shooter/autoplay_bot.h"
#include "kits/shooter/health.h"
#include "kits/shooter/weapon.h"
#include "kits/shooter/weapon_holder.h"

namespace kits::shooter {

namespace {
engine::Vector3 flat(engine::Vector3 v) { return engine::Vector3{v.x, 0, v.z}.normalized(); }

// Degrees from +z toward +x: {1, 0, 0} gives atan2(1, 0) = 1.5708, times 57.29578 = 90.
float yawOf(engine::Vector3 v) { return std::atan2(v.x, v.z) * 57.29578f; }
}  // namespace

void HeroMotor::Awake() {
    instance = engine::Ref<HeroMotor>(this);
    m_stamina = maxStamina;
}

void HeroMotor::Start() {
    // A run started with autoplay hands this hero to the bot.
    if (AutoplayBot::autoplay) AutoplayBot::engage(gameObject());
}

engine::CharacterController* HeroMotor::controller() const {
    return gameObject().getComponent<engine::CharacterController>();
}

engine::Vector3 HeroMotor::moveForward() const {
    engine::Vector3 f;
    if (engine::Transform* camera = cameraTransform.get()) f = flat(camera->forward());
    // A camera looking straight down has no horizontal direction, so the hero's own facing steps
    // in, and world forward after that.
    if (f == engine::Vector3{}) f = flat(transform().forward());
    return f == engine::Vector3{} ? engine::Vector3::forward() : f;
}

engine::Vector3 HeroMotor::moveRight() const {
    engine::Vector3 f = moveForward();
    // Forward turned a quarter about the vertical axis: {0, 0, 1} gives {1, 0, 0}.
    return {f.z, 0, -f.x};
}

void HeroMotor::reinitialise() {
    // Revive rather than refill, because refill leaves a dead hero dead.
    if (auto* health = gameObject().getComponent<Health>()) health->revive();
    m_stamina = maxStamina;
    m_grounded = true;
    m_jumping = false;
    m_colliding = false;
    m_running = false;
    m_jumpHeld = false;
    m_verticalSpeed = 0;
}

void HeroMotor::Update() {
    auto* health = gameObject().getComponent<Health>();
    // The hero falls when he dies (the rig's death pose) and gets up when brought back.
    if (auto* animator = gameObject().getComponentInChildren<engine::Animator>())
        if (animator->GetBool("isDead") != (health && health->isDead())) animator->SetBool("isDead", health && health->isDead());
    // Returns only after the animator has been updated, so a dead hero still gets his pose.
    if (health && health->isDead()) return;
    engine::World* world = gameObject().world();
    float dt = world ? world->deltaTime() : 0;
    if (dt <= 0) return;
    using kits::input::Axes;
    using kits::input::Buttons;
    using kits::input::Pointer;

    // Aim first: the facing it sets is the frame of "forward" when no camera is set.
    auto* holder = gameObject().getComponent<WeaponHolder>();
    std::optional<engine::Vector3> aim = Pointer::aimPoint();
    if (aim) {
        engine::Vector3 to = flat(*aim - transform().position());
        if (to != engine::Vector3{}) {
            float yaw = transform().eulerAngles().y;
            // Limited to this frame's share of the turn: at 720 degrees per second and a dt of
            // 0.02, at most 14.4 degrees either way.
            float turn = std::clamp(engine::deltaAngle(yaw, yawOf(to)), -turnSpeed * dt, turnSpeed * dt);
            transform().setRotation(engine::Quaternion::euler({0, yaw + turn, 0}));
        }
    } else if (float turn = Axes::get("MouseX"); turn != 0) {
        transform().setRotation(engine::Quaternion::euler({0, transform().eulerAngles().y + turn, 0}));
    }

    engine::Vector3 input = moveRight() * Axes::get("Horizontal") + moveForward() * Axes::get("Vertical");
    // Two full axes add up to a length of about 1.41, which would make diagonals faster; shorter
    // input is kept, so half a push walks at half speed.
    if (input.magnitude() > 1) input = input.normalized();
    bool moving = input.magnitude() > 0.01f;
    bool runHeld = Buttons::get("Run");
    m_running = moving && runHeld && m_stamina > 0;
    // With "Run" still held at zero stamina neither branch applies, so the hero keeps walking
    // instead of flickering between run and walk as stamina trickles back.
    if (m_running) m_stamina = std::max(0.0f, m_stamina - staminaDrain * dt);
    else if (!runHeld) m_stamina = std::min(maxStamina, m_stamina + staminaRegen * dt);
    engine::Vector3 velocity = input * (m_running ? runSpeed : walkSpeed);

    bool jump = Buttons::get("Jump");
    // Needs a fresh press: holding the button through a landing does not jump again.
    if (jump && !m_jumpHeld && m_grounded) {
        m_verticalSpeed = jumpSpeed;
        m_jumping = true;
    }
    m_jumpHeld = jump;
    m_verticalSpeed -= gravity * dt;

    if (engine::CharacterController* mover = controller()) {
        unsigned flags = mover->move((velocity + engine::Vector3{0, m_verticalSpeed, 0}) * dt);
        m_grounded = mover->isGrounded();
        m_colliding = (flags & engine::CharacterController::kSides) != 0;
        // A bumped ceiling ends the rise at once; otherwise the hero would hang there until
        // gravity had used up the speed.
        if ((flags & engine::CharacterController::kAbove) && m_verticalSpeed > 0) m_verticalSpeed = 0;
    } else {
        // Without a controller only the flat velocity is applied, so a jump never lifts the hero.
        transform().setPosition(transform().position() + velocity * dt);
        m_grounded = true;
    }
    // Only a falling hero lands: a jump keeps its upward speed even if the mover still reports
    // ground on the first frame.
    if (m_grounded && m_verticalSpeed < 0) {
        // A small push down keeps the mover in touch with the floor on slopes and steps.
        m_verticalSpeed = -1;
        m_jumping = false;
    }

    // A step every stride on the ground, left and right a little apart in pitch.
    float groundSpeed = engine::Vector3{velocity.x, 0, velocity.z}.magnitude();
    if (m_grounded && groundSpeed > 0.5f) {
        m_stride += groundSpeed * dt;
        float strideLength = m_running ? 2.2f : 1.5f;
        if (m_stride >= strideLength) {
            // Carries the overshoot into the next step: 1.56 m at a stride of 1.5 leaves 0.06.
            m_stride -= strideLength;
            m_leftFoot = !m_leftFoot;
            engine::sound::at("footstep", transform().position(), m_running ? 0.7f : 0.5f, m_leftFoot ? 0.94f : 1.06f,
                              150, name(), 8);
        }
    } else {
        m_stride = 0;
    }

    if (auto* animator = gameObject().getComponentInChildren<engine::Animator>()) {
        animator->SetFloat("speed", engine::Vector3{velocity.x, 0, velocity.z}.magnitude());
        animator->SetBool("isGrounded", m_grounded);
    }

    if (!holder) return;
    if (aim) holder->aimPoint = *aim;
    else if (engine::Transform* marker = aimMarker.get()) holder->aimPoint = marker->position();
    else {
        Weapon* w = holder->current();
        holder->aimPoint = holder->muzzle() + transform().forward() * (w ? w->range : 40.0f);
    }
    if (Buttons::get("Reload")) holder->reload();
    if (Buttons::get("Fire")) holder->fire();
}

std::span<const engine::Operation> HeroMotor::operations() const {
    static const engine::Operation ops[] = {engine::op<&HeroMotor::reinitialise>("reinitialise")};
    return ops;
}

}  // namespace kits::shooter

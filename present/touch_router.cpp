/*
 * Gives each touch one role when it begins and keeps it there until it ends: a stick, a fire
 * button, the look drag or the interface. feed() presses and drags controls at once, while look
 * movement and interface strokes are stored for takeLook() and interfacePointer() to read.
 * endFrame() must follow those reads, because it moves the stroke queue on and releases short fire
 * taps. Controls are held through Refs, and each use checks that the object is still there.
 */
#include "present/touch_router.h"

#include "engine/core/world.h"
#include "engine/device/screen.h"
#include "engine/ui/modal_page.h"
#include "kits/shooter/fire_button.h"
#include "kits/shooter/virtual_joystick.h"

namespace present {

namespace {

// Sticks lay out from the bottom-left; touches come from the top-left.
engine::Vector2 toScreen(const TouchEvent& touch) {
    // On a screen 1080 high, a touch at y 100 becomes 980.
    return {touch.x, static_cast<float>(engine::Screen::height()) - touch.y};
}

template <typename T>
T* live(const engine::GameObject& object) {
    T* c = object.getComponent<T>();
    return c && c->isActiveAndEnabled() ? c : nullptr;
}

}  // namespace

// Fills `made` only on success. A stick already held is passed over, so a second finger can reach
// whatever lies beneath it. pointerDown() is both the hit test and the press, so a true result
// must be matched by a later pointerUp().
bool TouchRouter::grab(engine::World& world, const TouchEvent& touch, Touch& made) {
    const engine::Vector2 at = toScreen(touch);
    // The topmost: later objects draw over earlier ones.
    const auto& objects = world.objects();
    for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
        if (!(*it)->activeInHierarchy()) continue;
        if (auto* stick = live<kits::shooter::VirtualJoystick>(**it); stick && !stick->held() && stick->pointerDown(at)) {
            made.role = TouchRole::Stick;
            made.stick = engine::Ref<kits::shooter::VirtualJoystick>(stick);
            return true;
        }
        if (auto* fire = live<kits::shooter::FireButton>(**it); fire && fire->pointerDown(at)) {
            made.role = TouchRole::Fire;
            made.fire = engine::Ref<kits::shooter::FireButton>(fire);
            return true;
        }
    }
    return false;
}

// Pass the entry inside m_touches, before erasing it: the search for another finger skips this
// touch by address, so a copy would find its own original and leave the button pressed.
void TouchRouter::letGo(Touch& touch) {
    if (auto* stick = touch.stick.get()) stick->pointerUp();
    if (auto* fire = touch.fire.get()) {
        // Another finger may rest on the same button.
        bool other = false;
        for (const auto& [id, t] : m_touches)
            if (&t != &touch && t.fire.get() == fire) other = true;
        if (!other) fire->pointerUp();
    }
}

TouchRole TouchRouter::feed(engine::World& world, const TouchEvent& touch, const TouchScene& scene) {
    using Phase = TouchEvent::Phase;
    const engine::Vector2 at{touch.x, touch.y};
    // The nested Cancelled call releases the old control, closes the old stroke and erases the
    // entry, so the id starts afresh.
    if (touch.phase == Phase::Began) {
        // A begin for a touch still down: the end was lost; that one ends first.
        if (m_touches.count(touch.id)) feed(world, {touch.id, Phase::Cancelled, touch.x, touch.y}, scene);
        Touch made;
        made.last = at;
        // A page over the mission (pause, game over, an ad) keeps its sticks and trigger still.
        bool toInterface = scene.pageUp || engine::ModalPage::modalOpen() || (scene.interfaceAt && scene.interfaceAt(at));
        // The interface test comes first so that grab(), which presses what it finds, does not run
        // for a touch the interface claims. What no control takes becomes a look drag on the right
        // half during a mission (x from 960 on a 1920 screen), and otherwise goes to the
        // interface.
        if (toInterface || !grab(world, touch, made)) {
            bool look = !toInterface && scene.mission && touch.x >= static_cast<float>(engine::Screen::width()) / 2;
            made.role = look ? TouchRole::Look : TouchRole::Interface;
        }
        if (made.role == TouchRole::Interface) m_strokes.push_back({touch.id, at});
        m_touches[touch.id] = made;
        return made.role;
    }
    auto found = m_touches.find(touch.id);
    // An id that is not held has no role, for example when releaseAll() dropped it while the
    // finger was still down.
    if (found == m_touches.end()) return TouchRole::None;
    Touch& t = found->second;
    // Copied because the entry behind `t` may be erased before the role is returned.
    const TouchRole role = t.role;
    const bool ends = touch.phase == Phase::Ended || touch.phase == Phase::Cancelled;
    switch (role) {
        case TouchRole::Stick:
            if (auto* stick = t.stick.get(); stick && !ends && stick->isActiveAndEnabled()) stick->pointerDrag(toScreen(touch));
            break;
        case TouchRole::Look:
            // Differences add up between reads: moves from 100 to 103 to 109 give 3 + 6 = 9. A
            // cancel's position is left out.
            if (touch.phase != Phase::Cancelled) m_look = m_look + (at - t.last);
            break;
        case TouchRole::Interface:
            // The newest stroke of this touch (an older one may still wait to show its release).
            for (auto it = m_strokes.rbegin(); it != m_strokes.rend(); ++it)
                if (it->id == touch.id && !it->ended) {
                    if (touch.phase != Phase::Cancelled) it->at = at;
                    it->ended = ends;
                    it->cancelled = touch.phase == Phase::Cancelled;
                    break;
                }
            break;
        default: break;
    }
    t.last = at;
    if (ends) {
        // A tap on fire shorter than a frame still fires once.
        if (role == TouchRole::Fire && !t.framed && touch.phase == Phase::Ended && t.fire) {
            // Moving the Ref out of the touch makes letGo() find no fire button, so the button
            // stays pressed until endFrame() releases it. Once `framed` is set, a frame has
            // already seen the press and letGo() releases it directly.
            m_fireTaps.push_back(t.fire);
            t.fire = nullptr;
        }
        letGo(t);
        m_touches.erase(found);
    }
    return role;
}

// Routes without a TouchScene, so only sticks and fire buttons can claim a touch. True means it
// was taken. An unclaimed begin is not recorded, and later events for that id return false too.
bool TouchRouter::feed(engine::World& world, const TouchEvent& touch) {
    using Phase = TouchEvent::Phase;
    if (touch.phase == Phase::Began) {
        if (auto held = m_touches.find(touch.id); held != m_touches.end()) {
            letGo(held->second);
            m_touches.erase(held);
        }
        // A page over the mission keeps its sticks still.
        if (engine::ModalPage::modalOpen()) return false;
        Touch made;
        made.last = {touch.x, touch.y};
        if (!grab(world, touch, made)) return false;
        m_touches[touch.id] = made;
        return true;
    }
    auto found = m_touches.find(touch.id);
    if (found == m_touches.end() || found->second.role == TouchRole::Interface || found->second.role == TouchRole::Look)
        return false;
    Touch& t = found->second;
    if (touch.phase == Phase::Moved) {
        if (auto* stick = t.stick.get(); stick && stick->isActiveAndEnabled()) stick->pointerDrag(toScreen(touch));
    } else {
        // The same hold-over for short taps as in the other feed().
        if (t.role == TouchRole::Fire && !t.framed && touch.phase == Phase::Ended && t.fire) {
            m_fireTaps.push_back(t.fire);
            t.fire = nullptr;
        }
        letGo(t);
        m_touches.erase(found);
    }
    return true;
}

bool TouchRouter::holds(int id) const {
    auto found = m_touches.find(id);
    return found != m_touches.end() &&
           (found->second.role == TouchRole::Stick || found->second.role == TouchRole::Fire);
}

TouchRole TouchRouter::roleOf(int id) const {
    auto found = m_touches.find(id);
    return found == m_touches.end() ? TouchRole::None : found->second.role;
}

// Changes nothing, so it can be read repeatedly within a frame; endFrame() moves the queue on. A
// tap that begins and ends between two frames is still seen whole: the first frame shows it down,
// endFrame() sets shownDown, and the next frame shows the release at its last position.
PointerState TouchRouter::interfacePointer() const {
    PointerState p;
    for (const Stroke& s : m_strokes) {
        // A touch taken away before the interface saw it shows nothing.
        if (s.cancelled && !s.shownDown) continue;
        bool release = s.ended && s.shownDown;
        // A cancelled touch lets go off everything: no button clicks.
        if (release && s.cancelled) return p;
        p.x = s.at.x;
        p.y = s.at.y;
        p.down = !release;
        return p;
    }
    return p;
}

// Reading empties the total, so a second call before new movement gives zero.
engine::Vector2 TouchRouter::takeLook() {
    engine::Vector2 look = m_look;
    m_look = {};
    return look;
}

// Call once per frame, after the controls and the interface have read their input. Touches still
// down are marked as seen here, which decides whether a later fire release needs holding over.
void TouchRouter::endFrame() {
    for (auto& [id, t] : m_touches) t.framed = true;
    for (auto& fire : m_fireTaps) {
        bool stillHeld = false;
        // A finger that has since landed on the same button keeps it pressed.
        for (const auto& [id, t] : m_touches)
            if (t.fire.get() && t.fire.get() == fire.get()) stillHeld = true;
        if (auto* button = fire.get(); button && !stillHeld) button->pointerUp();
    }
    m_fireTaps.clear();
    // The stroke the picture showed: after its release the next one has its turn.
    auto unseen = [](const Stroke& s) { return s.cancelled && !s.shownDown; };
    while (!m_strokes.empty() && unseen(m_strokes.front())) m_strokes.pop_front();
    // Only the front stroke advances, by one step per frame: first it is marked as shown down, and
    // once its release has been shown it leaves.
    if (!m_strokes.empty()) {
        Stroke& s = m_strokes.front();
        if (s.ended && s.shownDown) m_strokes.pop_front();
        else s.shownDown = true;
    }
    while (!m_strokes.empty() && unseen(m_strokes.front())) m_strokes.pop_front();
}

// Held-over taps are released along with the live touches, since no touch refers to their buttons
// any more.
void TouchRouter::releaseAll() {
    for (auto& [id, t] : m_touches) {
        if (auto* stick = t.stick.get()) stick->pointerUp();
        if (auto* fire = t.fire.get()) fire->pointerUp();
    }
    for (auto& fire : m_fireTaps)
        if (auto* button = fire.get()) button->pointerUp();
    // The strokes are not cleared with the rest: one already shown as down must still report its
    // release, after which endFrame() drops it.
    m_touches.clear();
    m_fireTaps.clear();
    // The interface sees its touches let go off everything.
    for (Stroke& s : m_strokes) s.ended = s.cancelled = true;
    m_look = {};
}

}  // namespace present

/*
 * Translates between key names and codes, and turns queued key events into per-frame states.
 * Presses and releases only queue; snapshot replays them in order over the held keys, so what the
 * queries report changes only there. The static getters forward to the current world's input.
 */
#include "engine/core/input.h"

#include <cctype>

#include "engine/core/text.h"
#include "engine/core/world.h"

namespace engine {

namespace {
struct NamedKey {
    std::string_view name;
    KeyCode key;
};
// Order matters to keyName, which takes the first match: Return gives "return", while "enter" is
// understood by parseKey only.
constexpr NamedKey kNamedKeys[] = {
    {"escape", KeyCode::Escape},       {"return", KeyCode::Return},   {"enter", KeyCode::Return},
    {"space", KeyCode::Space},         {"backspace", KeyCode::Backspace}, {"tab", KeyCode::Tab},
    {"up", KeyCode::UpArrow},          {"down", KeyCode::DownArrow},  {"left", KeyCode::LeftArrow},
    {"right", KeyCode::RightArrow},    {"shift", KeyCode::LeftShift}, {"control", KeyCode::LeftControl},
};
}  // namespace

std::optional<KeyCode> parseKey(std::string_view name) {
    if (name.size() == 1) {
        char c = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
        // Relies on the letters being contiguous in KeyCode: "c" becomes 'C', which is A + 2.
        if (c >= 'A' && c <= 'Z') return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (c - 'A'));
        if (c >= '0' && c <= '9') return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (c - '0'));
    }
    const std::string lower = lowered(name);
    for (const auto& k : kNamedKeys)
        if (k.name == lower) return k.key;
    return std::nullopt;
}

std::string keyName(KeyCode key) {
    int k = static_cast<int>(key);
    if (key >= KeyCode::A && key <= KeyCode::Z) return std::string(1, static_cast<char>('A' + k - static_cast<int>(KeyCode::A)));
    if (key >= KeyCode::Alpha0 && key <= KeyCode::Alpha9)
        return std::string(1, static_cast<char>('0' + k - static_cast<int>(KeyCode::Alpha0)));
    for (const auto& n : kNamedKeys)
        if (n.key == key) return std::string(n.name);
    return "none";
}

void Input::snapshot() {
    m_down.reset();
    m_up.reset();
    for (const Event& e : m_events) {
        std::size_t i = index(e.key);
        if (e.down) {
            // Pressing a key that is already held is not a new down. A press and release queued
            // together for an unheld key set both down and up and leave held clear, so a quick tap
            // is still seen.
            if (!m_held.test(i)) m_down.set(i);
            m_held.set(i);
        } else {
            if (m_held.test(i)) m_up.set(i);
            m_held.reset(i);
        }
    }
    m_events.clear();
}

bool Input::GetKeyDown(KeyCode key) { return World::current().input().getKeyDown(key); }
bool Input::GetKeyUp(KeyCode key) { return World::current().input().getKeyUp(key); }
bool Input::GetKey(KeyCode key) { return World::current().input().getKey(key); }

}  // namespace engine

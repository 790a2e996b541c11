#pragma once
// Keyboard input. The host queues key presses and releases between frames;
// the frame's input snapshot turns them into "went down this frame", "went up
// this frame" and "held".

#include <bitset>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class KeyCode : int {
    None = 0,
    Escape, Return, Space, Backspace, Tab,
    UpArrow, DownArrow, LeftArrow, RightArrow,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    LeftShift, LeftControl,
    Count
};

/// "escape", "L", "f", "space", "return", "up", "0"… (letters in either case).
std::optional<KeyCode> parseKey(std::string_view name);
std::string keyName(KeyCode key);

class Input {
public:
    /// Queue a press or a release for the next snapshot.
    void press(KeyCode key) { m_events.push_back({key, true}); }
    void release(KeyCode key) { m_events.push_back({key, false}); }
    void snapshot();

    bool getKeyDown(KeyCode key) const { return m_down.test(index(key)); }
    bool getKeyUp(KeyCode key) const { return m_up.test(index(key)); }
    bool getKey(KeyCode key) const { return m_held.test(index(key)); }

    // Game code reads the current world's input through these.
    static bool GetKeyDown(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    static bool GetKey(KeyCode key);

private:
    static std::size_t index(KeyCode key) { return static_cast<std::size_t>(key); }
    struct Event {
        KeyCode key;
        bool down;
    };
    std::vector<Event> m_events;
    std::bitset<static_cast<std::size_t>(KeyCode::Count)> m_down, m_up, m_held;
};

}  // namespace engine

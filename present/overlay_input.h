#pragma once
// What the developer overlay's widgets need from the window besides the
// game's keys and pointer: typed characters, editing keys and the wheel.
// The window gathers them; tests build them by hand.

#include <utility>
#include <vector>

namespace present {

enum class EditKey { Tab, Left, Right, Up, Down, PageUp, PageDown, Home, End, Delete, Backspace, Enter, Escape, A, C, V,
                     X, Z };

struct OverlayInput {
    std::vector<unsigned> characters;                 ///< typed code points, in order
    std::vector<std::pair<EditKey, bool>> keys;       ///< presses (true) and releases
    float wheel = 0;                                  ///< scroll steps, up positive
    bool ctrl = false, shift = false;
};

}  // namespace present

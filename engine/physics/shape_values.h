#pragma once
// Checks shared by the collider setters: bad sizes are an error line, never a crash.

#include <cmath>
#include <string>

#include "engine/core/log.h"

namespace engine::shape_values {

/// |value| when finite; otherwise an error line naming `what`, and false.
inline bool accept(float& value, const std::string& what) {
    if (!std::isfinite(value)) {
        Log::error(what + " must be finite");
        return false;
    }
    value = std::fabs(value);
    return true;
}

}  // namespace engine::shape_values

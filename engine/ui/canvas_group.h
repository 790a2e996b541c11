#pragma once
// Alpha for a whole interface subtree.

#include "engine/core/behaviour.h"

namespace engine {

class CanvasGroup : public Behaviour {
public:
    float alpha = 1;
};

}  // namespace engine

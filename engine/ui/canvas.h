#pragma once
// The root of an interface tree. Interface roots are drawn (and take the
// pointer) in ascending sortingOrder, ties in creation order, so an overlay
// that must cover every page (the loading screen) says so with a higher order.

#include "engine/core/enableable.h"

namespace engine {

class Canvas : public Enableable {
public:
    int sortingOrder = 0;
};

}  // namespace engine

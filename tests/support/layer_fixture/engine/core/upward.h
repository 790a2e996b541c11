#pragma once
// A tree for the layer check to read, with upward includes in it.
#include <vector>
#include "engine/core/fine.h"
#include "app/game.h"

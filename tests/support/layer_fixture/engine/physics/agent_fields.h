#pragma once
// Physics reaching up into navigation, by a relative path.
#include "../nav/agent.h"
#include "engine/core/fine.h"

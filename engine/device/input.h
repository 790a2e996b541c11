#pragma once
// The keyboard snapshot is part of the frame, so it lives in core
// (engine/core/input.h); this name stays for the code that includes it here.

#include "engine/core/input.h"

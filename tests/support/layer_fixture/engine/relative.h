#pragma once
#include "core/fine.h"
#include "../app/game.h"

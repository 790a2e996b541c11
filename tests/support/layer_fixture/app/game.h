#pragma once
#include "content/c.h"
#include "engine/core/fine.h"

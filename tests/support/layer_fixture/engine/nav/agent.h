#pragma once
#include "engine/core/fine.h"

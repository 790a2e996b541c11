#pragma once
// Core reaching up into the interface toolkit.
#include "engine/ui/label.h"

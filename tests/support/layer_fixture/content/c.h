#pragma once
#include "services/s.h"

#pragma once
#include "deployment_settings.h"
#include "kits/k.h"

#pragma once
#include "deployment_settings.h"

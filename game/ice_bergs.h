#pragma once
// An ice piece: a trigger hazard that defeats enemies and paints cars and
// props with the mission manager's IceMaterial (game/hazard_trigger.h).

#include "game/hazard_trigger.h"

class IceBergs : public HazardTrigger {
public:
    IceBergs();
    ~IceBergs() override;
};
